# The event banner, the turn clock and the match display, shared by practice and online matches, and the
# builder that puts them on a screen. The board library brings the sound switch.
add_library(carrom_match_hud STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EventBannerUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HudBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerScript.cpp)
target_include_directories(carrom_match_hud PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match_hud PUBLIC
  carrom_core carrom_ui carrom_render carrom_audio carrom_art carrom_board carrom_physics)
