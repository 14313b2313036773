carrom_test(physics_tests LABEL platform
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsWorldTest.cpp
  LIBS carrom_physics)
