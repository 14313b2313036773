carrom_test(MatchHudTest LABEL match SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventBannerTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/TimerScriptTest.cpp
            LIBS carrom_match_hud carrom_presentation carrom_test_support)
