carrom_test(DeviceTest LABEL platform
  SOURCES DeviceIdTest.cpp ClipboardTest.cpp UrlOpenerTest.cpp ReachabilityTest.cpp GalleryPickerTest.cpp AndroidBridgeTest.cpp
  LIBS carrom_device SDL2::SDL2)
