# The screen-sleep policy joins the device library once the folder has been read.
function(carrom_device_add_screen_sleep)
  target_sources(carrom_device PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ScreenSleep.cpp)
endfunction()
cmake_language(DEFER CALL carrom_device_add_screen_sleep)
