carrom_test(UpdaterTest LABEL shell
  SOURCES ApkUpdaterTest.cpp UpdatePanelTest.cpp
  LIBS carrom_updater carrom_test_support carrom_test_http)
