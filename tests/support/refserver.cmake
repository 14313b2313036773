# Starts the reference server (server/dist) for client tests: free port, fresh data directory.
add_library(carrom_test_refserver STATIC ReferenceServer.cpp)
target_include_directories(carrom_test_refserver PUBLIC ${CARROM_SOURCE_ROOT}/tests)
target_compile_definitions(carrom_test_refserver PRIVATE CARROM_REFSERVER_SOURCE_ROOT="${CARROM_SOURCE_ROOT}")
# A TCP relay the test controls between a client process and the reference server.
add_library(carrom_test_relay STATIC ${CMAKE_CURRENT_LIST_DIR}/TcpRelay.cpp)
target_include_directories(carrom_test_relay PUBLIC ${CARROM_SOURCE_ROOT}/tests)
find_package(Threads REQUIRED)
target_link_libraries(carrom_test_relay PUBLIC Threads::Threads)
