carrom_test(ShellWidgetsTest LABEL shell SOURCES BootRulesTest.cpp SharedWidgetsTest.cpp
  LIBS carrom_shell carrom_presentation carrom_test_support)
carrom_test(BootE2ETest LABEL e2e SOURCES BootE2ETest.cpp
  LIBS carrom_shell carrom_presentation carrom_test_support carrom_test_refserver)
carrom_test(BootElsewhereTest LABEL shell SOURCES BootElsewhereTest.cpp
  LIBS carrom_shell carrom_presentation carrom_test_support carrom_test_http)
