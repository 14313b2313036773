# The widget gallery screen "WidgetGallery": a developer's page of every widget and the game's
# art. The program registers it; it sits above every layer (it shows all of them).
add_library(carrom_widget_gallery STATIC ${CMAKE_CURRENT_LIST_DIR}/gallery/WidgetGalleryScene.cpp)
target_include_directories(carrom_widget_gallery PUBLIC ${CARROM_SOURCE_ROOT}/src ${CARROM_SOURCE_ROOT}/tools)
target_link_libraries(carrom_widget_gallery PUBLIC
  carrom_ui carrom_art carrom_audio carrom_physics carrom_render carrom_device carrom_core fmt::fmt)
