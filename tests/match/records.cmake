carrom_test(MatchRecordsTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/MatchRecordsTest.cpp
            LIBS carrom_match_records)
