add_library(carrom_match_records STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MatchMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinRefusal.cpp)
target_include_directories(carrom_match_records PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match_records PUBLIC carrom_room_codec)
if(CARROM_BUILD_FUZZ)
  target_compile_options(carrom_match_records PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
