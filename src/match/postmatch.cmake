# The end of a match on the board screen: the game-over panel, the voided-match dialog and the
# rematch (GameManager). Part of the match library, whose board screen builds them.
target_sources(carrom_match PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GameManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameOverPanel.cpp)
target_link_libraries(carrom_match PUBLIC carrom_room_theme carrom_account_ui)
