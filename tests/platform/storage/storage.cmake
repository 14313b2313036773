# Separate programs: the settings test forks, which is safest without GLib's bus threads around.
carrom_test(SettingsTest LABEL platform SOURCES SettingsTest.cpp LIBS carrom_storage)
carrom_test(SecureStoreTest LABEL platform SOURCES SecureStoreTest.cpp LIBS carrom_storage)
