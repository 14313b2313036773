carrom_test(ArtTest LABEL platform SOURCES ArtLibraryTest.cpp SoundLibraryTest.cpp LIBS carrom_art)
