carrom_test(RenderTest LABEL platform SOURCES CameraTest.cpp SoftwareDrawTest.cpp LIBS carrom_render carrom_test_support)
