carrom_test(StrikerEntranceTest LABEL practice
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StrikerEntranceTest.cpp
  LIBS carrom_practice carrom_presentation carrom_test_support)
