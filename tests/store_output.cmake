lbm_test(test_tpde_files)
lbm_test(test_latex_forms)
lbm_test(test_tpde_tex)
