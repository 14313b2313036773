# The game's look and sound, made at start-up: sprites drawn with distance fields and
# noise, sounds synthesised.
add_library(carrom_art STATIC
  Canvas.cpp ArtLibrary.cpp BoardArt.cpp PieceArt.cpp IconArt.cpp UiArt.cpp ThemeArt.cpp Synth.cpp SoundLibrary.cpp
  ArtSpriteSource.cpp)
target_include_directories(carrom_art PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_art PUBLIC carrom_core carrom_audio carrom_render carrom_ui)
target_compile_options(carrom_art PRIVATE -fno-math-errno)
