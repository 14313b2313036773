# The colour-blind piece marks setting and its switch.
target_sources(carrom_board PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PieceMarkSettings.cpp)
