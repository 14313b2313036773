# The striker played through the pointer routing, as a finger does (the autoplayers use it).
target_sources(carrom_board PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StrikerGesture.cpp)
target_link_libraries(carrom_board PUBLIC carrom_app)
