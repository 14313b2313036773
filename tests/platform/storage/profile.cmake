carrom_test(ProfileTest LABEL platform SOURCES ProfileTest.cpp LIBS carrom_storage carrom_device)
