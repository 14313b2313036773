# Around the match: the room cards and menu, the menu's quick play, the matchmaking screen.
add_library(carrom_match_around STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MainMenuUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchmakingScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchmakingUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomCard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomMenuController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIAnimation.cpp)
target_include_directories(carrom_match_around PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match_around PUBLIC
  carrom_match carrom_room_theme carrom_account carrom_account_ui carrom_board carrom_app carrom_art carrom_ui
  carrom_audio carrom_render carrom_core fmt::fmt)
