# libFuzzer target over the shot record as an opponent's client receives it.
if(CARROM_BUILD_FUZZ)
  add_executable(match_shot_record_fuzz ${CMAKE_CURRENT_LIST_DIR}/match_shot_record_fuzz.cpp
                 ${CARROM_SOURCE_ROOT}/src/match/ShotPlayer.cpp)
  target_include_directories(match_shot_record_fuzz PRIVATE ${CARROM_SOURCE_ROOT}/src)
  target_link_libraries(match_shot_record_fuzz PRIVATE carrom_match_records carrom_board fmt::fmt)
  target_compile_options(match_shot_record_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(match_shot_record_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
