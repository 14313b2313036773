# The home screen's announcements and welcome banner against a scripted local server.
carrom_test(AnnouncementTest LABEL shell
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnnouncementTest.cpp ${CARROM_SOURCE_ROOT}/tests/account/AccountTestApp.cpp
  LIBS carrom_home carrom_test_support carrom_test_http)
