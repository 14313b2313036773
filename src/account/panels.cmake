# The account panels of the home screen: profile, withdrawals and bank details, invoices,
# referrals and the signed-in password change.
add_library(carrom_account_panels STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AccountPanelText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankDetailsPanelUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChangePasswordPanelUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InvoicePanelUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfilePanelUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReferAndEarnUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WithdrawPanelUI.cpp)
target_include_directories(carrom_account_panels PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_account_panels PUBLIC carrom_account carrom_ui carrom_render carrom_core carrom_device fmt::fmt)

# The uploaded pictures' bounded decode and crop, on the media layer alone (the fuzz target links it).
add_library(carrom_account_pictures STATIC ${CMAKE_CURRENT_LIST_DIR}/AccountPictures.cpp)
target_include_directories(carrom_account_pictures PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_account_pictures PUBLIC carrom_media)
target_link_libraries(carrom_account_panels PUBLIC carrom_account_pictures)
