# The account panels' rules in tables.
carrom_test(AccountPanelRulesTest LABEL account SOURCES AccountPanelRulesTest.cpp LIBS carrom_account_panels carrom_account_pictures)
