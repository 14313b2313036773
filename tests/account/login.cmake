# The login screen's saved login.
carrom_test(SavedLoginTest LABEL account
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SavedLoginTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountTestApp.cpp
  LIBS carrom_login carrom_test_support)
carrom_test(LoginScreenTest LABEL account
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoginScreenTest.cpp
  LIBS carrom_login carrom_presentation carrom_test_support carrom_test_http)
