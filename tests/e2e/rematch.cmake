# After the match between two client processes: rematch, decline, maintenance.
carrom_test(RematchE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/RematchE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(RematchE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(RematchE2ETest carrom)
