# Start-up cost of the procedural art and sound (the whole start-to-first-frame budget is 300 ms).
add_executable(art_bench ${CMAKE_CURRENT_SOURCE_DIR}/art_bench.cpp)
target_link_libraries(art_bench PRIVATE carrom_art benchmark::benchmark_main)
