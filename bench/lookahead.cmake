# Master's decision time (budget: 30 ms per decision on one core).
add_executable(practice_lookahead_bench ${CMAKE_CURRENT_LIST_DIR}/practice_lookahead_bench.cpp)
target_link_libraries(practice_lookahead_bench PRIVATE carrom_practice_lookahead)
