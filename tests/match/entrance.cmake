carrom_test(StrikerEntranceOnlineTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/StrikerEntranceOnlineTest.cpp
            LIBS carrom_match carrom_presentation carrom_test_support)
