carrom_test(RoomCardTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomCardTest.cpp
            LIBS carrom_match_around carrom_test_support)
