# The app shell end to end: the program against the reference server, through its screens.
carrom_test(ShellE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellE2ETest.cpp
            LIBS carrom_room carrom_match_records carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(ShellE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(ShellE2ETest carrom)
