# The account panels of the home screen: profile, withdrawals and bank details, invoices,
# referrals and the signed-in password change.
add_library(carrom_account_panels STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AccountPanelText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankDetailsPanelUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WithdrawPanelUI.cpp)
target_include_directories(carrom_account_panels PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_account_panels PUBLIC carrom_account carrom_ui carrom_render carrom_core fmt::fmt)
