# Practice rules, bot planner and the practice choice: pure logic, no scene objects.
add_library(carrom_practice_logic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PracticeCarromRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeBotPlanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeBotSettings.cpp)
target_include_directories(carrom_practice_logic PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_practice_logic PUBLIC carrom_board_vocab carrom_core)
