# The invoice, referral and password screens end to end: the program against the reference server.
foreach(_t InvoiceE2ETest ReferralPasswordE2ETest OpponentSkinE2ETest)
  carrom_test(${_t} LABEL e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_t}.cpp
              LIBS carrom_test_refserver carrom_media nlohmann_json::nlohmann_json)
  target_compile_definitions(${_t} PRIVATE CARROM_BINARY="$<TARGET_FILE:carrom>")
  add_dependencies(${_t} carrom)
endforeach()
