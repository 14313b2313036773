# Checks of the source tree itself: the layer order of docs/architecture.md (and a test of
# that check on small trees).
find_program(CARROM_NODE node REQUIRED)
add_test(NAME layers COMMAND ${CARROM_NODE} ${CARROM_SOURCE_ROOT}/scripts/check-layers.mjs)
add_test(NAME layer_check_test COMMAND ${CARROM_NODE} --test ${CMAKE_CURRENT_LIST_DIR}/LayerCheckTest.mjs)
set_tests_properties(layers layer_check_test PROPERTIES LABELS tree TIMEOUT 60)
