lbm_test(test_base)
lbm_test(test_tpde)
lbm_test(test_tpde_arith)
