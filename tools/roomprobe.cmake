# roomprobe: joins a room and prints its events as JSON lines (debugging, conformance checks).
add_executable(roomprobe ${CMAKE_CURRENT_LIST_DIR}/roomprobe/main.cpp)
target_link_libraries(roomprobe PRIVATE carrom_room carrom_room_codec carrom_match_records carrom_core)
