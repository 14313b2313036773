# The screen kit. This part is read before ui.cmake defines carrom_ui, so it joins the
# library once the folder has been read.
function(carrom_ui_add_kit)
  target_sources(carrom_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/UIKit.cpp)
endfunction()
cmake_language(DEFER CALL carrom_ui_add_kit)
