# Friends, presence and friend challenges end to end: client processes against the reference server.
carrom_test(SocialE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/SocialE2ETest.cpp
            LIBS carrom_room carrom_match_records carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(SocialE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(SocialE2ETest carrom)
