carrom_test(GameStateManagerTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameStateManagerTest.cpp
            LIBS carrom_match carrom_presentation carrom_test_support)
