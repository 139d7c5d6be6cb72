# derivation engine
lbm_test(test_core)
lbm_test(test_execute)
target_link_libraries(test_core PRIVATE lbm_engine)
target_link_libraries(test_execute PRIVATE lbm_engine)
lbm_test(test_quarnel)
target_compile_definitions(test_quarnel PRIVATE QUARNEL_PROGRAM="$<TARGET_FILE:quarnel>")
add_dependencies(test_quarnel quarnel)
