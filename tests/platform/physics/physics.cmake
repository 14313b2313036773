carrom_test(physics_tests LABEL platform
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorldTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Rigidbody2DTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Collider2DTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Physics2DTest.cpp
  LIBS carrom_physics)
