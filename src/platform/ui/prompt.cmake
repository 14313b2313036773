# The gallery picker's in-app path prompt. This part is read before ui.cmake defines
# carrom_ui, so it joins the library once the folder has been read.
function(carrom_ui_add_path_prompt)
  target_sources(carrom_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/GalleryPathPromptUI.cpp)
  target_link_libraries(carrom_ui PUBLIC carrom_device)
endfunction()
cmake_language(DEFER CALL carrom_ui_add_path_prompt)
