# The event banner and the turn clock, shared by practice and online matches.
add_library(carrom_match_hud STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EventBannerUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerScript.cpp)
target_include_directories(carrom_match_hud PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match_hud PUBLIC carrom_core carrom_ui carrom_audio)
