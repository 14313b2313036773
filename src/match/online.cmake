# The online match: the net manager, the board controller with its shot recording and replay,
# the match HUD, the board screen "MainScene", and the online autoplayer with its command line.
add_library(carrom_match STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ChatBubbleUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameStateManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchChatUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomMusicPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIManager.cpp)
target_include_directories(carrom_match PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match PUBLIC
  carrom_match_records carrom_match_hud carrom_shot_replay carrom_board carrom_room carrom_account carrom_server_config
  carrom_ui carrom_audio carrom_art carrom_core carrom_physics carrom_render fmt::fmt)

# Autoplay plays the local player's online turns with the practice planner.
add_library(carrom_match_autoplay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/OnlineAutoplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineCommandLine.cpp)
target_include_directories(carrom_match_autoplay PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match_autoplay PUBLIC
  carrom_match carrom_practice_logic carrom_app carrom_account carrom_board carrom_core carrom_physics carrom_render carrom_ui)
