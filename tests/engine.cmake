# derivation engine
lbm_test(test_core)
lbm_test(test_execute)
