# A private world for simulations apart from the scene's (the look-ahead bot).
add_library(carrom_physics_sandbox STATIC ${CMAKE_CURRENT_LIST_DIR}/PhysicsSandbox.cpp)
target_include_directories(carrom_physics_sandbox PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_physics_sandbox PUBLIC carrom_core box2d::box2d)
