carrom_test(ShapeCacheTest LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShapeCacheTest.cpp LIBS carrom_render)
