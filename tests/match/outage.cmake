carrom_test(FrozenBoardLookTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/FrozenBoardLookTest.cpp
            LIBS carrom_match carrom_presentation carrom_test_support)
