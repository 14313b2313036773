carrom_test(CoreLifecycleTest LABEL platform SOURCES LifecycleTest.cpp LIBS carrom_test_support)
carrom_test(CoreTaskTest LABEL platform SOURCES TaskTest.cpp LIBS carrom_test_support)
carrom_test(CoreSceneTest LABEL platform SOURCES SceneTest.cpp LIBS carrom_test_support)
carrom_test(CoreEventTest LABEL platform SOURCES EventTest.cpp TransformTest.cpp AppOptionsTest.cpp LIBS carrom_test_support)
