# The "BOT" ribbon the matchmaking screen, the board and the game-over panel put on the bot's seat.
target_sources(carrom_match PRIVATE ${CMAKE_CURRENT_LIST_DIR}/BotBadge.cpp)
