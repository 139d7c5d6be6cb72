// The whole road of a result: a derivation of the generator, read back by both
// report tools, and every LaTeX file of the three programs compiled in one
// document.
#include <gtest/gtest.h>

#include "engine/execute.h"
#include "tools_fixture.h"

namespace {

// Multiplies the coefficient in one coefficient file by (1 + o_3), as another
// collision model would change it.
void change_coefficient(const fs::path& file) {
    std::string line = read_file(file);
    ASSERT_FALSE(line.empty()) << file;
    line.pop_back(); // the line end
    write_file(file, "(" + line + ")*(1+o_3)\n");
}

} // namespace

TEST(EndToEnd, GeneratedRunThroughBothReports) {
    ScratchDir scratch;
    testing::internal::CaptureStdout();
    execute<D2Q9_SRT<D2Q9_M1>>(NSE, 3, 3, false);
    testing::internal::GetCapturedStdout();
    const std::string run = "output_nse_d2q9_srt_M1_3_3";
    const std::string other = "output_nse_d2q9_mrt1_M1_3_3";
    fs::copy(run, other, fs::copy_options::recursive);
    change_coefficient(fs::path(other) / "pde_00" / "coef_frho(t,x,y,z)_x");

    const RunResult q = run_program(QUENBY_PROGRAM, run);
    EXPECT_EQ(q.status, 0) << q.err;
    const RunResult p = run_program(PALLISOR_PROGRAM, "output_nse_d2q9 M1_3_3");
    EXPECT_EQ(p.status, 0) << p.err;

    std::vector<fs::path> files;
    for (const char* sub : {"/spatial_EPDE_raw/", "/spatial_EPDE/"})
        for (int i = 0; i < 3; ++i)
            files.push_back(run + sub + format_string("pde_%02d.tex", i));
    for (int i = 0; i < 3; ++i)
        files.push_back(format_string("compare_output_nse_d2q9_M1_3_3_4_2/pde_%02d.tex", i));
    for (const fs::path& f : files)
        ASSERT_TRUE(fs::exists(f)) << f;

    // Only the density equation differs between the two models: it alone
    // names a coefficient and lists both models' values.
    EXPECT_NE(read_file(files[6]).find("C_{"), std::string::npos);
    EXPECT_EQ(read_file(files[7]).find("C_{"), std::string::npos);
    EXPECT_EQ(read_file(files[8]).find("C_{"), std::string::npos);

    if (!pdflatex_available())
        GTEST_SKIP() << "pdflatex is not installed";
    EXPECT_EQ(compile_fragments(files), "");
}
