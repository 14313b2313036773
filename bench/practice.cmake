# One bot plan on a full board (budget: under 1 ms).
add_executable(practice_bot_bench ${CMAKE_CURRENT_LIST_DIR}/practice_bot_bench.cpp)
target_include_directories(practice_bot_bench PRIVATE ${CARROM_SOURCE_ROOT}/src ${CARROM_SOURCE_ROOT}/tests)
target_link_libraries(practice_bot_bench PRIVATE carrom_practice_logic benchmark::benchmark_main)
