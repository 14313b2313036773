carrom_test(UIKitTest LABEL platform SOURCES UIKitTest.cpp LIBS carrom_presentation carrom_test_support)
