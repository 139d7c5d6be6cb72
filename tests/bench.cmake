# benchmark helpers: compare_runs as a program
lbm_test(test_compare_runs)
target_compile_definitions(test_compare_runs PRIVATE COMPARE_RUNS_PROGRAM="$<TARGET_FILE:compare_runs>")
add_dependencies(test_compare_runs compare_runs)
