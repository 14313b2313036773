# Dropped connections and reconnection between client processes, through a relay the test controls.
carrom_test(ReconnectE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReconnectE2ETest.cpp
            LIBS carrom_test_refserver carrom_test_relay nlohmann_json::nlohmann_json)
target_compile_definitions(ReconnectE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(ReconnectE2ETest carrom)
