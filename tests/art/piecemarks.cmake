carrom_test(PieceMarksTest LABEL platform SOURCES PieceMarksTest.cpp LIBS carrom_art)
