# The room client and roomprobe against the reference server (needs `npm ci && npm run build` in server/).
carrom_test(RoomsE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/roomsE2ETest.cpp
            LIBS carrom_room carrom_match_records carrom_test_refserver nlohmann_json::nlohmann_json)
add_dependencies(RoomsE2ETest roomprobe)
target_compile_definitions(RoomsE2ETest PRIVATE ROOMPROBE_PATH="$<TARGET_FILE:roomprobe>")
