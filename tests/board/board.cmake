carrom_test(BoardTest LABEL board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PhysicsManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PocketTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrikerPlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrikerLaunchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GameAudioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AimAndViewTest.cpp
  LIBS carrom_board carrom_presentation carrom_test_support)
