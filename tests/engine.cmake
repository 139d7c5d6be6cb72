# derivation engine
lbm_test(test_core)
lbm_test(test_execute)
lbm_test(test_quarnel)
target_compile_definitions(test_quarnel PRIVATE QUARNEL_PROGRAM="$<TARGET_FILE:quarnel>")
add_dependencies(test_quarnel quarnel)
