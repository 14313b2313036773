add_library(carrom_ui STATIC
  RectTransform.cpp Canvas.cpp CanvasGroup.cpp Graphic.cpp Image.cpp Text.cpp Font.cpp
  Selectable.cpp Button.cpp Toggle.cpp Slider.cpp Dropdown.cpp InputField.cpp ScrollRect.cpp
  LayoutGroup.cpp VerticalLayoutGroup.cpp HorizontalLayoutGroup.cpp GridLayoutGroup.cpp
  EventSystem.cpp BackKey.cpp UIFactory.cpp)
target_include_directories(carrom_ui PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_ui PUBLIC carrom_render carrom_core carrom_app PRIVATE SDL2::SDL2 SDL2_ttf::SDL2_ttf)

# Wiring into the application, and the widget gallery screen (which shows the game's art).
add_library(carrom_presentation STATIC Presentation.cpp ArtSprites.cpp WidgetGalleryScene.cpp)
target_include_directories(carrom_presentation PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_presentation PUBLIC carrom_ui carrom_automation carrom_physics carrom_art)

# The program links every library in this checkout that exists when configuration ends.
function(carrom_link_presentation)
  if(TARGET carrom)
    get_target_property(_libs carrom LINK_LIBRARIES)
    if(NOT "carrom_presentation" IN_LIST _libs)
      target_link_libraries(carrom PRIVATE carrom_presentation)
    endif()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL carrom_link_presentation)
