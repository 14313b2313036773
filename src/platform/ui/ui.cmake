add_library(carrom_ui STATIC
  RectTransform.cpp Canvas.cpp CanvasGroup.cpp Graphic.cpp Image.cpp Text.cpp Font.cpp
  Selectable.cpp Button.cpp Toggle.cpp Slider.cpp Dropdown.cpp InputField.cpp ScrollRect.cpp
  LayoutGroup.cpp VerticalLayoutGroup.cpp HorizontalLayoutGroup.cpp GridLayoutGroup.cpp
  EventSystem.cpp BackKey.cpp UIFactory.cpp ArtSprites.cpp)
target_include_directories(carrom_ui PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_ui PUBLIC carrom_render carrom_core carrom_app PRIVATE carrom_media SDL2::SDL2 SDL2_ttf::SDL2_ttf)

# Wiring of drawing, UI input and automation into an application.
add_library(carrom_presentation STATIC Presentation.cpp)
target_include_directories(carrom_presentation PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_presentation PUBLIC carrom_ui carrom_automation carrom_physics carrom_render carrom_app carrom_core)
