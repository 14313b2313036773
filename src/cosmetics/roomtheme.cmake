# Room themes: the look of a stake room, the run's selection and the applier of screens.
add_library(carrom_room_theme STATIC
  ${CMAKE_CURRENT_LIST_DIR}/RoomTheme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomThemes.cpp)
target_include_directories(carrom_room_theme PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_room_theme PUBLIC carrom_core carrom_ui carrom_render carrom_audio carrom_art)
