# The account panels the home screen opens (read after home.cmake, which makes carrom_home).
target_link_libraries(carrom_home PUBLIC carrom_account_panels)
