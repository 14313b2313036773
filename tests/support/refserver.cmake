# Starts the reference server (server/dist) for client tests: free port, fresh data directory.
add_library(carrom_test_refserver STATIC ReferenceServer.cpp)
target_include_directories(carrom_test_refserver PUBLIC ${CARROM_SOURCE_ROOT}/tests)
target_compile_definitions(carrom_test_refserver PRIVATE CARROM_REFSERVER_SOURCE_ROOT="${CARROM_SOURCE_ROOT}")
