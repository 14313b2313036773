# The home screen "MainMenu": its controller, room-tier and rules panels, announcements and
# the welcome banner. The rules text (assets/GameRules.txt) is compiled in.
set(_carrom_rules_asset ${CARROM_SOURCE_ROOT}/assets/GameRules.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_carrom_rules_asset})
file(READ ${_carrom_rules_asset} CARROM_GAME_RULES_TEXT)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/GameRulesAsset.cpp @ONLY CONTENT [[
// Generated from assets/GameRules.txt by src/shell/home.cmake.
namespace carrom::detail {
extern const char* const GameRulesAssetText;
const char* const GameRulesAssetText = R"carrom_asset(@CARROM_GAME_RULES_TEXT@)carrom_asset";
}  // namespace carrom::detail
]])

add_library(carrom_home STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AnnouncementManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnnouncementPopupUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameRulesPanelUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HomeUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainMenuScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArrowButtonController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomCarousel.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/GameRulesAsset.cpp)
target_include_directories(carrom_home PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_home PUBLIC
  carrom_account carrom_account_ui carrom_ui carrom_render carrom_core carrom_practice carrom_practice_logic
  carrom_board carrom_device carrom_net carrom_server_config carrom_shell carrom_match carrom_cosmetics
  carrom_social carrom_social_ui carrom_match_around carrom_room_theme)
