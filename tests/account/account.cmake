# Account client tests: rules in tables, faults against a scripted local server, and the
# whole flows against the reference server.
carrom_test(AccountRulesTest LABEL account
  SOURCES AccountRulesTest.cpp AmountFormatterTest.cpp PlayerTierTest.cpp
  LIBS carrom_account)
carrom_test(ServerConfigTest LABEL account SOURCES ServerConfigTest.cpp LIBS carrom_server_config carrom_test_support)
carrom_test(AuthManagerFaultTest LABEL account
  SOURCES AuthManagerFaultTest.cpp AccountTestApp.cpp
  LIBS carrom_account carrom_test_support carrom_test_http)
carrom_test(AuthManagerServerTest LABEL account
  SOURCES AuthManagerServerTest.cpp AccountTestApp.cpp
  LIBS carrom_account carrom_test_support carrom_test_refserver)
carrom_test(PlayerAvatarViewTest LABEL account
  SOURCES PlayerAvatarViewTest.cpp AccountTestApp.cpp
  LIBS carrom_account_ui carrom_test_support carrom_test_http)
