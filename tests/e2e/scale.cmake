# The same suites past one process (label "scale"): the server suite, and the client end-to-end tests
# that cross processes, each against two server processes sharing PostgreSQL and Redis behind a front
# door (the reference server started with SCALE_PROCESSES=2; each test gets its own PostgreSQL and Redis).
# The end-to-end set is the part that exercises what the processes share, not the whole e2e label:
# matchmaking and a full two-client match, a dropped player's return, settlement and wallets, friend
# challenges, the second-device refusal, maintenance during a match, and the wallet transactions of a
# staked match, a purchase and a refused purchase. The rest add nothing that crosses processes and would
# double the e2e time of the test command.
if(EXISTS ${CARROM_SOURCE_ROOT}/server/package.json)
  add_test(NAME scale.server COMMAND ${CARROM_SOURCE_ROOT}/scripts/server-test.sh)
  set_tests_properties(scale.server PROPERTIES LABELS scale TIMEOUT 900 FIXTURES_REQUIRED ServerBuild
                       ENVIRONMENT "CARROM_SERVER_PREBUILT=1;CARROM_TEST_SCALE=1")
endif()

set(_carrom_scale_e2e
    RoomsE2ETest:RoomsE2ETest.MatchmakingSeatsBothPlayersInOneFullMatch
    RoomsE2ETest:RoomsE2ETest.ADroppedPlayerReturnsToItsSeatAndTheShotMeanwhileCounts
    RoomsE2ETest:RoomsE2ETest.ChatAndAQuitEndTheMatchWithAWinnerAndWallets
    RoomsE2ETest:RoomsE2ETest.MaintenanceEndsTheMatchStopsTheSearchAndRefusesJoins
    OnlineMatchE2ETest:OnlineMatchE2ETest.TwoPlayersPlayAClassicMatchInTheFreeRoomToTheEnd
    AroundMatchE2ETest:AroundMatchE2E.LockedCardsRefuseAndBronzeLeadsBothThroughMatchmakingToTheBoard
    ShellE2ETest:ShellE2E.TheSameAccountLiveOnASecondProfileShowsSignedInElsewhere
    SocialE2ETest:SocialE2E.FriendChallengesEndAsTheServerSaysAndAnAcceptedOneStartsTheMatch
    RematchE2ETest:RematchE2E.MaintenanceDuringAMatchSendsBothToTheBootScreen
    ShopE2ETest:ShopE2E.BuyEquipAndPlayWithTheSkin
    ShopE2ETest:PoorShopE2E.APurchaseTheWalletCannotPayIsRolledBackWithTheServersAmounts)
foreach(_entry ${_carrom_scale_e2e})
  string(REPLACE ":" ";" _parts ${_entry})
  list(GET _parts 0 _target)
  list(GET _parts 1 _case)
  add_test(NAME scale.${_case} COMMAND $<TARGET_FILE:${_target}> --gtest_filter=${_case})
  set_tests_properties(scale.${_case} PROPERTIES LABELS scale TIMEOUT 900 FIXTURES_REQUIRED ServerBuild
                       ENVIRONMENT "SCALE_PROCESSES=2")
endforeach()
