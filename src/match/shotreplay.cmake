# The shot record, its recorder and its player: what the online exchange sends and what both
# kinds of match replay on demand, so it sits under practice.
add_library(carrom_shot_replay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ShotPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShotRecorder.cpp)
target_include_directories(carrom_shot_replay PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_shot_replay PUBLIC carrom_board carrom_room_codec carrom_core carrom_physics fmt::fmt)
# Replaying the last shot on demand, over copies of the board.
target_sources(carrom_shot_replay PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ReplayControl.cpp)
target_link_libraries(carrom_shot_replay PUBLIC carrom_ui carrom_render)
