add_library(carrom_match_records STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MatchMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinRefusal.cpp)
target_include_directories(carrom_match_records PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match_records PUBLIC carrom_room)
