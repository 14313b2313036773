# The last shot replayed from the HUD, and the bot named on its seat, through the screens.
carrom_test(ReplayAndBotSeatE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReplayAndBotSeatE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(ReplayAndBotSeatE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(ReplayAndBotSeatE2ETest carrom)
