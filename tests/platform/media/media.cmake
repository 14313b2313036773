carrom_test(MediaTest LABEL platform SOURCES ImageTest.cpp Sha256Test.cpp LIBS carrom_media)
