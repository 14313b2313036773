carrom_test(AudioTest LABEL platform SOURCES AudioSourceTest.cpp SdlAudioBackendTest.cpp AudioMixerTest.cpp LIBS carrom_audio carrom_test_support)
