// The whole road of a result: a derivation of the generator, read back by both
// report tools, and every LaTeX file of the three programs compiled in one
// document.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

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

namespace {

// The small D2Q9 Navier-Stokes run of these tests: order 3, products up to
// combined order 3 in its coefficient files.
const std::string generated_run = "output_nse_d2q9_srt_M1_3_3";

void generate_run() {
    testing::internal::CaptureStdout();
    execute<D2Q9_SRT<D2Q9_M1>>(NSE, 3, 3, false);
    testing::internal::GetCapturedStdout();
}

// The derivative parts of a fragment's products: a square, or two derivatives
// in one blue group.
std::vector<std::string> product_parts(const std::string& fragment) {
    std::vector<std::string> products;
    std::istringstream lines(fragment);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("{\\color{blue}");
        if (at == std::string::npos)
            continue;
        if (at >= 6 && line.compare(at - 6, 6, "\\left(") == 0)
            at -= 6;
        const std::string part = line.substr(at);
        if (part.rfind("\\left(", 0) == 0 || count_of(part, "\\frac") == 2)
            products.push_back(part);
    }
    return products;
}

// Each line of a fragment up to its derivative part: the coefficients.
std::string coefficient_text(const std::string& fragment) {
    std::string text;
    std::istringstream lines(fragment);
    for (std::string line; std::getline(lines, line);)
        text += line.substr(0, line.find("{\\color{blue}")) + "\n";
    return text;
}

// The fragment without its LaTeX control words (\ou, \dl, ...).
std::string without_control_words(const std::string& fragment) {
    static const std::regex control("\\\\[A-Za-z]+");
    return std::regex_replace(fragment, control, " ");
}

} // namespace

// quenby reads the generator's coefficient text into the context's own
// symbols and fields, and products only up to combined order 2.
TEST(EndToEnd, QuenbyFragmentsOfAGeneratedRun) {
    ScratchDir scratch;
    generate_run();
    const RunResult q = run_program(QUENBY_PROGRAM, generated_run);
    ASSERT_EQ(q.status, 0) << q.err;

    // Names that coefficient text read without the context would print under.
    static const std::regex plain_name("(^|[^A-Za-z0-9_])(u|v|w|rho|o|cs|dl|dt)($|[^A-Za-z0-9_])");
    auto has_order_above_one = [](const std::string& line) {
        return line.find("\\partial^") != std::string::npos;
    };
    std::string all; // the coefficients of the three fragments
    bool raw_has_order_three = false;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string name = format_string("pde_%02d.tex", i);
        const std::string text = read_file(generated_run + "/spatial_EPDE/" + name);
        ASSERT_FALSE(text.empty());
        const std::string words = without_control_words(text);
        std::smatch m;
        EXPECT_FALSE(std::regex_search(words, m, plain_name)) << m.str(2) << " in\n" << text;
        for (const std::string& line : product_parts(text))
            EXPECT_FALSE(has_order_above_one(line)) << line;
        for (const std::string& line :
             product_parts(read_file(generated_run + "/spatial_EPDE_raw/" + name)))
            raw_has_order_three = raw_has_order_three || has_order_above_one(line);
        all += coefficient_text(text);
    }
    // The generator did write products of order 3, which quenby left out.
    EXPECT_TRUE(raw_has_order_three);
    for (const char* symbol : {"\\ou", "\\ov", "c_s", "\\dl", "\\dt", "\\omega"})
        EXPECT_NE(all.find(symbol), std::string::npos) << symbol;
}

// Two models that differ: pallisor links each named coefficient to its note.
TEST(EndToEnd, ComparisonOfGeneratedRunsLinksItsNotes) {
    ScratchDir scratch;
    generate_run();
    const std::string other = "output_nse_d2q9_mrt1_M1_3_3";
    fs::copy(generated_run, other, fs::copy_options::recursive);
    change_coefficient(fs::path(other) / "pde_00" / "coef_frho(t,x,y,z)_x");
    const RunResult p = run_program(PALLISOR_PROGRAM, "output_nse_d2q9 M1_3_3");
    ASSERT_EQ(p.status, 0) << p.err;
    const std::string text = read_file("compare_output_nse_d2q9_M1_3_3_4_2/pde_00.tex");
    EXPECT_EQ(count_of(text, "\\textbf{coefficient"), 1) << text;
    const std::string label = "compare_0_compare_output_nse_d2q9_M1_3_3_4_2_1";
    for (const std::string& link : {"\\hyperref[C" + label + "]", "\\label{E" + label + "}",
                                    "\\label{C" + label + "}", "\\hyperref[E" + label + "]"})
        EXPECT_NE(text.find(link), std::string::npos) << link;
}
