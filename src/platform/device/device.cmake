# Device services: clipboard, browser, device id, reachability, gallery picker, Android bridge.
add_library(carrom_device STATIC
  ChildProcess.cpp Clipboard.cpp UrlOpener.cpp DeviceId.cpp Reachability.cpp GalleryPicker.cpp AndroidBridge.cpp
  AndroidBridgeDesktop.cpp)  # an Android build links its JNI bridge instead
target_include_directories(carrom_device PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_device PUBLIC carrom_core carrom_media PRIVATE carrom_storage SDL2::SDL2)
