# A scriptable HTTP/1.1 server on 127.0.0.1 for client tests (its own threads).
add_library(carrom_test_http STATIC TestHttpServer.cpp)
target_include_directories(carrom_test_http PUBLIC ${CARROM_SOURCE_ROOT}/tests)
target_link_libraries(carrom_test_http PUBLIC Threads::Threads)
