carrom_test(ShotReplayTest LABEL practice
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShotReplayTest.cpp
  LIBS carrom_practice carrom_shot_replay carrom_presentation carrom_test_support)
