# artdump: writes every sprite of the ArtLibrary as a PNG (and every sound as a WAV) into a folder.
add_executable(artdump ${CMAKE_CURRENT_SOURCE_DIR}/artdump.cpp)
target_link_libraries(artdump PRIVATE carrom_art carrom_render)
