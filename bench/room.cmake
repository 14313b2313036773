# Room client: applying state patches and full states, building shot payloads.
add_executable(room_state_bench ${CMAKE_CURRENT_LIST_DIR}/room_state_bench.cpp)
target_link_libraries(room_state_bench PRIVATE carrom_room_codec carrom_match_records benchmark::benchmark_main)
