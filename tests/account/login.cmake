# The login screen's saved login.
carrom_test(SavedLoginTest LABEL account
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SavedLoginTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AccountTestApp.cpp
  LIBS carrom_login carrom_test_support)
