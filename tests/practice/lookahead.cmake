carrom_test(PracticeLookaheadBotTest LABEL practice SOURCES PracticeLookaheadBotTest.cpp
  LIBS carrom_practice_lookahead carrom_physics box2d::box2d)
