# Board vocabulary (tags, colours, piece identifiers, board frame): header-only.
add_library(carrom_board_vocab INTERFACE)
target_include_directories(carrom_board_vocab INTERFACE ${CARROM_SOURCE_ROOT}/src)
target_compile_features(carrom_board_vocab INTERFACE cxx_std_20)
