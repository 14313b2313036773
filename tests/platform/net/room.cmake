# Room client: decoder and MessagePack unit tests, and conformance tests against a real
# Colyseus server (needs `npm ci` in tests/support/colyseus; fails loudly without it).
carrom_test(RoomClientTest LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomClientTest.cpp
            LIBS carrom_room carrom_match_records)
carrom_test(RoomSchemaDecoderTest LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomSchemaDecoderTest.cpp
            LIBS carrom_room carrom_match_records)
carrom_test(RoomMsgPackTest LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomMsgPackTest.cpp LIBS carrom_room)
carrom_test(RoomProbeTest LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomProbeTest.cpp
            LIBS nlohmann_json::nlohmann_json)
add_dependencies(RoomProbeTest roomprobe)
target_compile_definitions(RoomProbeTest PRIVATE ROOMPROBE_PATH="$<TARGET_FILE:roomprobe>")
carrom_test(RoomTlsTest LABEL platform SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomTlsTest.cpp
            LIBS carrom_room carrom_match_records)
