# appicon draws the program's icon from the game's art at build time (src/CMakeLists.txt
# installs it with the program and its desktop entry).
add_executable(appicon ${CMAKE_CURRENT_SOURCE_DIR}/appicon.cpp)
target_link_libraries(appicon PRIVATE carrom_art carrom_render carrom_media)
set(_carrom_icon ${CMAKE_BINARY_DIR}/carrom.png)
add_custom_command(OUTPUT ${_carrom_icon} COMMAND appicon ${_carrom_icon} 256 DEPENDS appicon
                   COMMENT "Drawing the program's icon")
add_custom_target(carrom_icon ALL DEPENDS ${_carrom_icon})

