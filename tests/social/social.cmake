# The social clients: the friends client against a scripted server, presence against the
# reference server.
carrom_test(FriendsManagerTest LABEL social
  SOURCES FriendsManagerTest.cpp ../account/AccountTestApp.cpp
  LIBS carrom_social carrom_test_support carrom_test_http)
carrom_test(PresenceManagerTest LABEL social
  SOURCES PresenceManagerTest.cpp ../account/AccountTestApp.cpp
  LIBS carrom_social carrom_test_support carrom_test_refserver)
carrom_test(FriendsRulesTest LABEL social SOURCES FriendsRulesTest.cpp LIBS carrom_social_ui)
carrom_test(ChallengeManagerTest LABEL social
  SOURCES ChallengeManagerTest.cpp ../account/AccountTestApp.cpp
  LIBS carrom_social_ui carrom_test_support carrom_test_refserver)
carrom_test(AddFriendPanelTest LABEL social
  SOURCES AddFriendPanelTest.cpp ../account/AccountTestApp.cpp
  LIBS carrom_social_ui carrom_test_support carrom_test_http)
