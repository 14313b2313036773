# The practice match, its screen and HUD, and the autoplayer.
add_library(carrom_practice STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PracticeAutoplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeCommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeGameOverUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeHud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeMatchManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticePickerUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticePlayers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeScene.cpp)
target_include_directories(carrom_practice PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_practice PUBLIC
  carrom_practice_logic carrom_practice_lookahead carrom_board carrom_match_hud carrom_shot_replay carrom_app carrom_core carrom_physics carrom_render carrom_ui carrom_storage)
