# In-app updater: package download and verification, install hand-off, the update screen.
add_library(carrom_updater STATIC ApkUpdater.cpp UpdatePanelUI.cpp)
target_include_directories(carrom_updater PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_updater PUBLIC
  carrom_core carrom_net carrom_media carrom_storage carrom_device carrom_ui carrom_account)
