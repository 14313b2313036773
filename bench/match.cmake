# The online match's wire sizes and costs: a shot record, the recorder per physics step, one
# replay frame, applying one turn's state on the full board.
add_executable(match_online_bench ${CMAKE_CURRENT_LIST_DIR}/match_online_bench.cpp)
target_link_libraries(match_online_bench PRIVATE carrom_match benchmark::benchmark_main)
