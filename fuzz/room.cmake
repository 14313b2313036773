# libFuzzer targets over the room client's decoders of outside input.
if(CARROM_BUILD_FUZZ)
  foreach(_target state frame msgpack)
    add_executable(room_${_target}_fuzz ${CMAKE_CURRENT_LIST_DIR}/room_${_target}_fuzz.cpp)
    target_link_libraries(room_${_target}_fuzz PRIVATE carrom_room_codec carrom_match_records)
    target_compile_options(room_${_target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(room_${_target}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endif()
