add_executable(physics_shot_bench ${CMAKE_CURRENT_LIST_DIR}/physics_shot_bench.cpp)
target_link_libraries(physics_shot_bench PRIVATE carrom_physics box2d::box2d benchmark::benchmark_main)
