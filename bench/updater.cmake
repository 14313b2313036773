# In-app updater: verifying a 100 MB package (SHA-256 throughput) and the peak memory of
# downloading one. The download is served by the tests' local HTTP server.
# The tests' HTTP server exists only in a build with tests.
if(CARROM_BUILD_TESTS)
  add_executable(updater_bench ${CMAKE_CURRENT_LIST_DIR}/updater_bench.cpp)
  target_link_libraries(updater_bench PRIVATE carrom_updater carrom_test_http benchmark::benchmark_main)
  target_include_directories(updater_bench PRIVATE ${CARROM_SOURCE_ROOT}/tests)
endif()
