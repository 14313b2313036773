carrom_test(RoomCardTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomCardTest.cpp
            LIBS carrom_match_around carrom_test_support)
carrom_test(GameManagerTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameManagerTest.cpp
            LIBS carrom_match carrom_presentation carrom_test_support)
carrom_test(ReconnectLoopTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReconnectLoopTest.cpp
            LIBS carrom_match_reconnect carrom_test_support)
carrom_test(ReconnectFreezeTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReconnectFreezeTest.cpp
            LIBS carrom_match carrom_presentation carrom_test_support)
