# A full shot to rest through the real board (budget: within 1.3x Box2D alone, see physics.cmake).
add_executable(board_shot_bench ${CMAKE_CURRENT_LIST_DIR}/board_shot_bench.cpp)
target_link_libraries(board_shot_bench PRIVATE carrom_board benchmark::benchmark_main)
