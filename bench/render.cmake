# One software-rendered frame of the board screen (budget: 2.5 ms at 540x960 on one core).
add_executable(render_frame_bench ${CMAKE_CURRENT_LIST_DIR}/render_frame_bench.cpp)
target_link_libraries(render_frame_bench PRIVATE
  carrom_practice carrom_presentation carrom_art carrom_ui carrom_render carrom_app benchmark::benchmark_main)
