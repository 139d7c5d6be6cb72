# Differentiation, derivative replacement, polynomial substitution, coefficient naming.
lbm_test(test_tpde_diff)
lbm_test(test_tpde_subs)
lbm_test(test_coef_naming)
