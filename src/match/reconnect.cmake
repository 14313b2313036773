# The player's own reconnection after a dropped match connection: its schedule and loop.
add_library(carrom_match_reconnect STATIC ${CMAKE_CURRENT_LIST_DIR}/ReconnectLoop.cpp)
target_include_directories(carrom_match_reconnect PUBLIC ${CARROM_SOURCE_ROOT}/src)
target_link_libraries(carrom_match_reconnect PUBLIC carrom_core fmt::fmt)
target_link_libraries(carrom_match PUBLIC carrom_match_reconnect)
