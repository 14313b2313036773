# libFuzzer target over the pictures the player uploads.
if(CARROM_BUILD_FUZZ)
  add_executable(picture_fuzz ${CMAKE_CURRENT_LIST_DIR}/picture_fuzz.cpp)
  target_link_libraries(picture_fuzz PRIVATE carrom_account_pictures)
  target_compile_options(picture_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(picture_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
