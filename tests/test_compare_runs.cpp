// compare_runs as a program: what it reports between two result trees and
// how it exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Relative to a tree's root: the tests put "old/" or "new/" in front to write a file, and use the
// bare form in the expected report lines. It must stay above the two constants below, which are
// built from it during initialisation in order of definition.
const std::string run = "output_ade_d1q3_srt_M1_2_2";
const std::string diffusion = run + "/pde_00/coef_frho(t,x,y,z)_xx";
const std::string time_term = run + "/pde_00/coef_frho(t,x,y,z)_t";

// Replaces a file that is already there, which the cases use to change a value. The temporary
// stream closes at the end of its statement, so the text is on disk before compare_runs starts.
void write(const std::string& path, const std::string& text) {
    // A bare name such as "file" has an empty parent path, so there is no directory to make.
    if (fs::path(path).has_parent_path())
        fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Two trees that hold the same result as two runs leave it: the same values
// in other term orders, other fragment text, other logs.
struct TwoTrees {
    // A member is initialised before the constructor body runs, so this is in place before the
    // first relative path is written.
    RunHere here{"compare_runs"};
    TwoTrees() {
        // Both texts equal cs^2*dl^2/dt*(1/2 - 1/o); only the order of terms and factors differs,
        // so a comparison of text would report them.
        write("old/" + diffusion, "1/2*dl^2*cs^2*dt^(-1)-cs^2*dl^2*o^(-1)*dt^(-1)\n");
        write("new/" + diffusion, "-dt^(-1)*o^(-1)*dl^2*cs^2+1/2*dt^(-1)*cs^2*dl^2\n");
        write("old/" + time_term, "1\n");
        write("new/" + time_term, "1\n");
        // Fragments differ in text here and still count as equal; the cases below show that only
        // their presence on both sides matters.
        write("old/" + run + "/spatial_EPDE_raw/pde_00.tex", "one term order\n");
        write("new/" + run + "/spatial_EPDE_raw/pde_00.tex", "another term order\n");
        write("old/" + run + "/log_100", "a run\n");
        write("new/" + run + "/log_200", "another run\n");
    }
};

// Both roots go in one string and are relative, so a TwoTrees must be alive during the call.
RunResult compare(const std::string& args) {
    return run_program(COMPARE_RUNS_PROGRAM, args);
}

} // namespace

TEST(CompareRuns, EqualTreesPass) {
    TwoTrees trees;
    const RunResult r = compare("old new");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2 coefficients compared, 0 differences\n");
    EXPECT_EQ(r.err, "");
}

// Each difference is one line, on either side of the comparison.
TEST(CompareRuns, EachDifferenceIsOneLine) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> lines; // then the count line
        // Coefficients present in both trees: a changed one still counts, a one-sided one does
        // not. The trees start with 2, so removing time_term from new leaves 1.
        int compared;
    };
    // A directory found on one side only gives a single line for itself, not one for each file in
    // it.
    const std::vector<Case> cases = {
        {"changed coefficient",
         [] { write("new/" + diffusion, "cs^2*dl^2*dt^(-1)\n"); },
         {diffusion + ": coefficients differ"},
         2},
        {"coefficient only in old",
         [] { fs::remove("new/" + time_term); },
         {time_term + ": only in old"},
         1},
        {"coefficient only in new",
         [] { write("new/" + run + "/pde_00/coef_fu(t,x,y,z)_x", "rho\n"); },
         {run + "/pde_00/coef_fu(t,x,y,z)_x: only in new"},
         2},
        {"equation only in new",
         [] { write("new/" + run + "/pde_01/coef_fu(t,x,y,z)_t", "rho\n"); },
         {run + "/pde_01: only in new"},
         2},
        {"result only in old",
         [] { write("old/output_nse_d1q3_srt_M1_2_2/pde_00/coef_frho(t,x,y,z)_t", "1\n"); },
         {"output_nse_d1q3_srt_M1_2_2: only in old"},
         2},
        {"fragment only in new",
         [] { write("new/" + run + "/spatial_EPDE_raw/pde_01.tex", "x\n"); },
         {run + "/spatial_EPDE_raw/pde_01.tex: only in new"},
         2},
        {"fragments only in old",
         [] { write("old/" + run + "/spatial_EPDE/pde_00.tex", "x\n"); },
         {run + "/spatial_EPDE: only in old"},
         2},
        {"one on each side and a changed value",
         [] {
             // After the rename only the diffusion coefficient is shared, hence 1 compared and 3
             // differences. The output is matched whole, so the order of the lines counts too.
             fs::rename("new/" + time_term, "new/" + run + "/pde_00/coef_frho(t,x,y,z)_tt");
             write("new/" + diffusion, "0\n");
         },
         {time_term + ": only in old", run + "/pde_00/coef_frho(t,x,y,z)_tt: only in new",
          diffusion + ": coefficients differ"},
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Built anew for each case, so that one change does not carry over into the next.
        TwoTrees trees;
        k.change();
        std::string out;
        for (const std::string& line : k.lines)
            out += line + "\n";
        out += std::to_string(k.compared) + " coefficients compared, " +
               std::to_string(k.lines.size()) + " differences\n";
        const RunResult r = compare("old new");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
    }
}

// A root that is no directory is an error of its own, not an empty tree.
TEST(CompareRuns, ARootThatIsNoDirectoryIsAnError) {
    TwoTrees trees;
    write("file", "not a tree\n");
    // A link to itself never resolves, which gives a failure other than a missing path.
    fs::create_symlink("loop", "loop");
    struct Case {
        const char* args;
        std::string err;
    };
    // The last case has two bad roots and expects both named, the old one first.
    const Case cases[] = {
        {"old missing", "compare_runs: missing: No such file or directory\n"},
        {"missing new", "compare_runs: missing: No such file or directory\n"},
        {"old file", "compare_runs: file: Not a directory\n"},
        {"loop new", "compare_runs: loop: Too many levels of symbolic links\n"},
        {"missing file",
         "compare_runs: missing: No such file or directory\ncompare_runs: file: Not a directory\n"},
    };
    for (const Case& k : cases) {
        const RunResult r = compare(k.args);
        EXPECT_EQ(r.status, 2) << k.args;
        // With a bad root not even the count line is printed.
        EXPECT_EQ(r.out, "") << k.args;
        EXPECT_EQ(r.err, k.err) << k.args;
    }
}

// A coefficient that cannot be read is named on standard error; the rest is
// compared, and the run fails as incomplete.
TEST(CompareRuns, AnUnreadableCoefficientIsAnError) {
    TwoTrees trees;
    for (const char* text : {"", "1+*o\n"}) {
        SCOPED_TRACE(text);
        write("new/" + time_term, text);
        const RunResult r = compare("old new");
        EXPECT_EQ(r.status, 2);
        // The unreadable coefficient leaves the count, 2 down to 1, and is not reported as a
        // difference.
        EXPECT_EQ(r.out, "1 coefficients compared, 0 differences\n");
        // Only the start of the line is fixed; the reason after the path is left open.
        EXPECT_EQ(r.err.rfind("compare_runs: new/" + time_term + ": ", 0), 0u) << r.err;
        // The first newline is the last character, so there is exactly one line. Empty output
        // would pass this check, as both sides wrap to npos, but fails the one above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}
