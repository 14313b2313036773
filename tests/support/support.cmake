add_library(carrom_test_support STATIC HeadlessApp.cpp)
target_include_directories(carrom_test_support PUBLIC ${CARROM_SOURCE_ROOT}/src ${CARROM_SOURCE_ROOT}/tests)
target_link_libraries(carrom_test_support PUBLIC carrom_app carrom_core carrom_art)
