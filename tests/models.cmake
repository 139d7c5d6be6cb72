# scheme models: field functions, moment sets, scheme classes
lbm_test(test_fields)
lbm_test(test_field_registration)
lbm_test(test_moments)
lbm_test(test_lbm_common)
