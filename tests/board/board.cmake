carrom_test(BoardTest LABEL board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsManagerTest.cpp
  LIBS carrom_board carrom_test_support)
