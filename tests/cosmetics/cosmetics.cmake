# The striker shop: its rules in tables and EquipmentManager against a scripted server.
carrom_test(EquipmentManagerTest LABEL cosmetics
  SOURCES EquipmentManagerTest.cpp ${CARROM_SOURCE_ROOT}/tests/account/AccountTestApp.cpp
  LIBS carrom_cosmetics carrom_test_support carrom_test_http)
