# The striker shop: catalogue client, skin images, the shop's grid on the home screen.
add_library(carrom_cosmetics STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EquipmentManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EquipmentUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrikerCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrikerSkinCatalog.cpp)
target_include_directories(carrom_cosmetics PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_cosmetics PUBLIC carrom_account carrom_ui carrom_render carrom_core carrom_net)
