# The striker shop and the account panels end to end: the program against the reference server.
carrom_test(ShopE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShopE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(ShopE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(ShopE2ETest carrom)
carrom_test(WithdrawE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/WithdrawE2ETest.cpp
            LIBS carrom_test_refserver nlohmann_json::nlohmann_json)
target_compile_definitions(WithdrawE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(WithdrawE2ETest carrom)
carrom_test(ProfileE2ETest LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProfileE2ETest.cpp
            LIBS carrom_test_refserver carrom_media nlohmann_json::nlohmann_json)
target_compile_definitions(ProfileE2ETest PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
add_dependencies(ProfileE2ETest carrom)
