carrom_test(UpdaterTest LABEL shell
  SOURCES ApkUpdaterTest.cpp UpdatePanelTest.cpp
  LIBS carrom_updater carrom_presentation carrom_test_support carrom_test_http)

# Screenshots of the update screen in its states (run by hand; not a test).
add_executable(carrom_update_screens UpdateScreens.cpp)
target_link_libraries(carrom_update_screens PRIVATE carrom_updater carrom_presentation carrom_art carrom_test_http)
target_include_directories(carrom_update_screens PRIVATE ${CARROM_SOURCE_ROOT}/tests)

carrom_test(UpdateBootE2ETest LABEL e2e SOURCES UpdateBootE2ETest.cpp
  LIBS carrom_shell carrom_updater carrom_presentation carrom_test_support carrom_test_http carrom_test_refserver)
