carrom_test(OnlineBoardHudTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/OnlineBoardHudTest.cpp
            LIBS carrom_match carrom_presentation carrom_test_support)
