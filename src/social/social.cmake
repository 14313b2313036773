# The social clients: friends (the friends API), presence (the presence room) and friend
# challenges over the presence room.
add_library(carrom_social STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FriendsManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PresenceManager.cpp)
target_include_directories(carrom_social PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_social PUBLIC
  carrom_account carrom_match_records carrom_room carrom_room_codec carrom_net carrom_device carrom_core
  carrom_server_config fmt::fmt nlohmann_json::nlohmann_json)
