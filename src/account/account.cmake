# The account client: session with the auth service, phone sign-up and login, profile,
# wallet, rooms, app configuration, avatars and tiers.
add_library(carrom_account STATIC
  AuthManager.cpp AuthManagerPhone.cpp AuthManagerWallet.cpp AuthManagerAvatars.cpp AuthManagerAccount.cpp AuthManagerCashier.cpp AuthManagerProfile.cpp AuthManagerReferrals.cpp
  ServiceAnswer.cpp GameServerCall.cpp AuthServiceCall.cpp AmountFormatter.cpp PlayerTier.cpp)
target_include_directories(carrom_account PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_account PUBLIC
  carrom_core carrom_app carrom_net carrom_storage carrom_render carrom_device carrom_server_config carrom_media)

add_library(carrom_account_ui STATIC PlayerAvatarView.cpp)
target_include_directories(carrom_account_ui PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_account_ui PUBLIC carrom_account carrom_ui carrom_render carrom_core)
