add_library(carrom_app STATIC Application.cpp AppOptions.cpp)
target_include_directories(carrom_app PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_app PUBLIC carrom_core)
