# The colour-blind setting end to end: the settings panel, the next start, the practice board.
carrom_test(PieceMarksE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/PieceMarksE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(PieceMarksE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(PieceMarksE2ETest carrom)
