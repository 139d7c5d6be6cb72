# report tools
lbm_test(test_lbm_local)
target_link_libraries(test_lbm_local PRIVATE lbm_tools)

# These run the programs themselves and compile what they write.
foreach(t test_quenby test_pallisor test_reports_end_to_end)
  lbm_test(${t})
  target_link_libraries(${t} PRIVATE lbm_tools)
  target_compile_definitions(${t} PRIVATE
    QUENBY_PROGRAM="$<TARGET_FILE:quenby>"
    PALLISOR_PROGRAM="$<TARGET_FILE:pallisor>"
    TOOLS_LATEX_DOCUMENT="${CMAKE_CURRENT_SOURCE_DIR}/fixtures/tools_document.tex")
  add_dependencies(${t} quenby pallisor)
endforeach()
# The end-to-end test runs the generator's engine too.
target_link_libraries(test_reports_end_to_end PRIVATE lbm_engine)
