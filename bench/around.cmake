# Heap allocations per frame of the screens around a match once shown (budget: none).
add_executable(around_frames_bench ${CMAKE_CURRENT_LIST_DIR}/around_frames_bench.cpp)
target_link_libraries(around_frames_bench PRIVATE
  carrom_match_around carrom_match carrom_room_theme carrom_presentation carrom_art carrom_ui carrom_render carrom_app
  benchmark::benchmark_main)
