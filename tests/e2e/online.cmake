# Whole online matches between client processes against the reference server.
carrom_test(OnlineMatchE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/OnlineMatchE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(OnlineMatchE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(OnlineMatchE2ETest carrom)
