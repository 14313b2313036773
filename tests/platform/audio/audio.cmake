carrom_test(AudioTest LABEL platform SOURCES AudioSourceTest.cpp SdlMixerBackendTest.cpp LIBS carrom_audio carrom_test_support)
