# Server settings. assets/ServerConfig.json is compiled in as a built-in resource, so the
# program finds its servers wherever it runs; editing the asset reconfigures the build.
set(_carrom_server_config_asset ${CARROM_SOURCE_ROOT}/assets/ServerConfig.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_carrom_server_config_asset})
file(READ ${_carrom_server_config_asset} CARROM_SERVER_CONFIG_JSON)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ServerConfigAsset.cpp @ONLY CONTENT [[
// Generated from assets/ServerConfig.json by src/shell/config.cmake.
namespace carrom::detail {
extern const char* const ServerConfigAssetText;
const char* const ServerConfigAssetText = R"carrom_asset(@CARROM_SERVER_CONFIG_JSON@)carrom_asset";
}  // namespace carrom::detail
]])

add_library(carrom_server_config STATIC ServerConfig.cpp ${CMAKE_CURRENT_BINARY_DIR}/ServerConfigAsset.cpp)
target_include_directories(carrom_server_config PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_server_config PUBLIC carrom_core carrom_app carrom_net)
