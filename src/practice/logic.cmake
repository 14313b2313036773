# Practice rules, bot planner and the practice choice: pure logic, no scene objects.
add_library(carrom_practice_logic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PracticeCarromRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeBotPlanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeBotSettings.cpp)
target_include_directories(carrom_practice_logic PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_practice_logic PUBLIC carrom_board_vocab carrom_core)
# The Master level's look-ahead: shots tried on a private copy of the board.
add_library(carrom_practice_lookahead STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PracticeShotSimulator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PracticeLookaheadBot.cpp)
target_include_directories(carrom_practice_lookahead PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_practice_lookahead PUBLIC
  carrom_practice_logic carrom_physics_sandbox carrom_board carrom_core)
