# Around the match: room cards, the matchmaking screen, game over and rematch, through the screens.
carrom_test(AroundMatchE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/AroundMatchE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(AroundMatchE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(AroundMatchE2ETest carrom)
