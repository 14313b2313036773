# The social clients: friends (the friends API), presence (the presence room) and friend
# challenges over the presence room.
add_library(carrom_social STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FriendsManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PresenceManager.cpp)
target_include_directories(carrom_social PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_social PUBLIC
  carrom_account carrom_match_records carrom_room carrom_room_codec carrom_net carrom_device carrom_core
  carrom_server_config fmt::fmt nlohmann_json::nlohmann_json)

# The friends screens and the challenge flow with its picker, waiting panel and popup.
add_library(carrom_social_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AddFriendPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddFriendResultRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChallengeCountdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChallengeInvitePopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChallengeManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChallengeStakePicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FriendRequestRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FriendRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FriendsScreens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FriendsUI.cpp)
target_include_directories(carrom_social_ui PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_social_ui PUBLIC
  carrom_social carrom_account carrom_account_ui carrom_match carrom_match_records carrom_ui carrom_render
  carrom_art carrom_device carrom_core carrom_room_codec fmt::fmt)
