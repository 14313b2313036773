add_library(carrom_render STATIC
  Texture.cpp Sprite.cpp SpriteRenderer.cpp Camera.cpp Painter.cpp ShapeCache.cpp WorldRenderer.cpp
  NullRenderBackend.cpp SdlRenderBackend.cpp PngFile.cpp RenderModule.cpp)
target_include_directories(carrom_render PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_render PUBLIC carrom_core carrom_app PRIVATE SDL2::SDL2 carrom_media)
