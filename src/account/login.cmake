# The login screen "Login": its controller, its builder and the saved login.
add_library(carrom_login STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SavedLogin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoginUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoginScene.cpp)
target_include_directories(carrom_login PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_login PUBLIC carrom_account carrom_ui carrom_core carrom_storage)
