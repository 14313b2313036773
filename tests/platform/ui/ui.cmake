carrom_test(UiTest LABEL platform SOURCES LayoutTest.cpp PointerRoutingTest.cpp WidgetTest.cpp IdleFrameTest.cpp ImageDrawTest.cpp
  LIBS carrom_presentation carrom_test_support)
