# The opponent's striker on the watcher's board.
carrom_test(OpponentStrikerTurnTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/OpponentStrikerTurnTest.cpp
            LIBS carrom_match carrom_presentation carrom_test_support)
