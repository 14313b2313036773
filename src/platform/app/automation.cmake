# The automation driver: a Unix-socket command channel into the running program.
add_library(carrom_automation STATIC AutomationDriver.cpp)
target_include_directories(carrom_automation PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_automation PUBLIC carrom_app carrom_ui carrom_render carrom_device carrom_core nlohmann_json::nlohmann_json)
