# The online board around dropped lines, between client processes, through a relay the test controls.
carrom_test(BoardAroundDropsE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/BoardAroundDropsE2ETest.cpp
            LIBS carrom_test_refserver carrom_test_relay nlohmann_json::nlohmann_json)
target_compile_definitions(BoardAroundDropsE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(BoardAroundDropsE2ETest carrom)
