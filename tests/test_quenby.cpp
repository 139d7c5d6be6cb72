#include "tools/quenby_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "store/coefficient_text.h"
#include "store/problems.h"
#include "store/tpde.h"
#include "tests/tools_fixture.h"
#include "tools/lbm_local.h"
#include "tools/tool_main.h"

namespace {

// A density equation with a product of combined order 3, which the
// generator writes and the report does not read.
GiNaC::ex density_equation(const LBM_local& c) {
    const GiNaC::ex rho = c.fun.rho, u = c.fun.u;
    return dt(rho, c) + rho * c.dl / c.dt * dx(u, c) +
           (c.omega - GiNaC::numeric(1, 2)) * GiNaC::pow(c.cs, 2) * GiNaC::pow(c.dl, 2) / c.dt *
               dx(rho, c, 2) +
           3 * dx(rho, c) * dx(u, c) + c.omega * dx(rho, c) * dx(u, c, 2);
}

GiNaC::ex momentum_equation(const LBM_local& c) {
    const GiNaC::ex u = c.fun.u;
    return dt(u, c) - u * c.dl / c.dt * dx(u, c) + GiNaC::pow(dx(c.fun.v, c), 2);
}

// The fragment with each coefficient text left out: GiNaC's printed order
// inside a coefficient may differ between two equal values.
std::string without_coefficients(const std::string& fragment) {
    std::istringstream lines(fragment);
    std::string line, out;
    while (std::getline(lines, line)) {
        size_t at = line.find("{\\color{blue}");
        if (at != std::string::npos) {
            if (at >= 6 && line.compare(at - 6, 6, "\\left(") == 0)
                at -= 6;
            line = "$<c>" + line.substr(at);
        }
        out += line + "\n";
    }
    return out;
}

struct CapturedRun {
    std::string out;
    std::string error; // what() of the exception, "" when none
};

CapturedRun run_quenby(const char* dir) {
    CapturedRun r;
    testing::internal::CaptureStdout();
    try {
        quenby(dir, 4, 2);
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

// Of a run of pde_00 to pde_02 whose pde_01 could not be read.
void expect_fragments_of_0_and_2_only() {
    EXPECT_TRUE(fs::exists("run/spatial_EPDE/pde_00.tex"));
    EXPECT_FALSE(fs::exists("run/spatial_EPDE/pde_01.tex"));
    EXPECT_TRUE(fs::exists("run/spatial_EPDE/pde_02.tex"));
}

// A result of three equations, pde_00 to pde_02, with a fragment of an
// earlier run for pde_01.
void save_three_equations(LBM_local& c) {
    fs::remove_all("run");
    Equation rho_eq(c, 4, density_equation(c));
    Equation u_eq(c, 4, momentum_equation(c));
    rho_eq.pde.save("run", "pde_%02d", 0);
    rho_eq.pde.save("run", "pde_%02d", 1);
    u_eq.pde.save("run", "pde_%02d", 2);
    write_file("run/spatial_EPDE/pde_01.tex", "a fragment of an earlier run\n");
}

} // namespace

TEST(Quenby, OneFragmentPerEquationReadBackWithinTheProductOrder) {
    ScratchDir scratch;
    LBM_local c;
    Equation rho_eq(c, 4, density_equation(c));
    Equation u_eq(c, 4, momentum_equation(c));
    rho_eq.pde.save("run", "pde_%02d", 0);
    u_eq.pde.save("run", "pde_%02d", 2);
    u_eq.pde.save("run", "pde_%02d", 4);      // beyond the four equations
    u_eq.pde.save("run", "pde_%02d_subs", 1); // a symbolic run's name

    const CapturedRun r = run_quenby("run");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, "working on run/pde_00\nworking on run/pde_02\n");
    expect_fragments_of_0_and_2_only();
    EXPECT_FALSE(fs::exists("run/spatial_EPDE/pde_04.tex"));

    // The fragments show the terms of the same equations held with mfco 2:
    // the product of orders 1 and 2 is not read back.
    Equation rho_expected(c, 2, density_equation(c));
    Equation u_expected(c, 2, momentum_equation(c));
    rho_expected.pde.save_tex2("run", "expected", "pde_%02d", 0);
    u_expected.pde.save_tex2("run", "expected", "pde_%02d", 2);
    struct Case {
        const char* name;
        int terms;
    };
    for (const Case& k : {Case{"pde_00.tex", 4}, Case{"pde_02.tex", 3}}) {
        const std::string got = read_file(fs::path("run/spatial_EPDE") / k.name);
        EXPECT_EQ(without_coefficients(got),
                  without_coefficients(read_file(fs::path("run/expected") / k.name)));
        EXPECT_EQ(count_of(got, "{\\color{blue}"), k.terms) << got;
    }
}

TEST(Quenby, SymbolicRunYieldsNothing) {
    ScratchDir scratch;
    LBM_local c;
    Equation eq(c, 4, momentum_equation(c));
    eq.pde.save("run", "pde_%02d_subs", 0);
    const CapturedRun r = run_quenby("run");
    EXPECT_EQ(r.error, "run holds no equation (looked for pde_00 to pde_03)");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists("run/spatial_EPDE/pde_00.tex"));
}

TEST(Quenby, UnreadableEquationIsReportedAndTheOthersWritten) {
    ScratchDir scratch;
    LBM_local c;
    Equation eq(c, 4, momentum_equation(c));
    eq.pde.save("run", "pde_%02d", 0);
    eq.pde.save("run", "pde_%02d", 1);
    eq.pde.save("run", "pde_%02d", 2);
    write_file("run/pde_01/coef_1", "1+*\n");

    testing::internal::CaptureStderr();
    const CapturedRun r = run_quenby("run");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.error, "could not read run/pde_01: no fragment written for it");
    EXPECT_NE(err.find("run/pde_01/coef_1"), std::string::npos) << err;
    EXPECT_EQ(count_of(r.out, "working on "), 3);
    expect_fragments_of_0_and_2_only();
}

TEST(Quenby, FragmentThatCannotBeWrittenIsReported) {
    ScratchDir scratch;
    LBM_local c;
    Equation eq(c, 4, momentum_equation(c));
    eq.pde.save("run", "pde_%02d", 0);
    write_file("run/spatial_EPDE", "a file where the fragments' directory belongs\n");
    const long before = problems::total();
    testing::internal::CaptureStderr();
    const CapturedRun r = run_quenby("run");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test_quenby: run/spatial_EPDE: Not a directory\n");
    EXPECT_EQ(r.error, "");
    EXPECT_GT(problems::total(), before);
}

TEST(Quenby, MissingResultDirectoryIsNamed) {
    ScratchDir scratch;
    const CapturedRun r = run_quenby("no_such_run");
    EXPECT_EQ(r.error, "result directory no_such_run not found");
    EXPECT_FALSE(fs::exists("no_such_run"));
}

TEST(QuenbyProgram, ExitStatusAndMessages) {
    ScratchDir scratch;
    LBM_local c;
    Equation eq(c, 4, momentum_equation(c));
    eq.pde.save("good", "pde_%02d", 0);
    eq.pde.save("bad", "pde_%02d", 0);
    write_file("bad/pde_00/coef_1", "(\n");
    struct Case {
        const char* args;
        int status;
        const char* err_starts; // the start of standard error
        bool timed;             // the run-time line ends standard output
    };
    // Every run that got as far as the report is timed, failed ones too.
    const Case cases[] = {
        {"", 2, "directory name is missing\n", false},
        {"nowhere", 1, "quenby: result directory nowhere not found\n", true},
        {"good extra", 0, "", true},
        {"bad", 1, "", true},
    };
    for (const Case& k : cases) {
        const RunResult r = run_program(QUENBY_PROGRAM, k.args);
        EXPECT_EQ(r.status, k.status) << k.args;
        EXPECT_EQ(r.err.rfind(k.err_starts, 0), 0u) << k.args << ": " << r.err;
        EXPECT_EQ(ends_with_run_time(r.out), k.timed) << k.args << ": " << r.out;
    }
    EXPECT_NE(run_program(QUENBY_PROGRAM, "bad").err.find("quenby: could not read bad/pde_00"),
              std::string::npos);
}

// Over a result of three equations, each way of breaking one file of pde_01
// fails the run with one line naming that file and the reason; pde_01 gets
// no fragment (an old one is removed), the other two are written.
TEST(QuenbyProgram, EveryBrokenEntryFailsItsEquationOnly) {
    ScratchDir scratch;
    LBM_local c;
    const std::string target = "coef_frho(t,x,y,z)_t";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> plant;
        std::string reason;
        std::string name = "coef_frho(t,x,y,z)_t"; // the entry named in the message
    };
    const std::vector<Case> cases = {
        {"dangling link", [](const std::string& p) { fs::create_symlink("gone", p); },
         "dangling symbolic link"},
        {"link loop", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); },
         "Too many levels of symbolic links"},
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "Is a directory"},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
         "not a regular file (a FIFO)"},
        {"empty file", [](const std::string& p) { write_file(p, ""); }, "empty file"},
        {"malformed number", [](const std::string& p) { write_file(p, "1.2.3*rho\n"); },
         "malformed number"},
        {"deep nesting",
         [](const std::string& p) {
             write_file(p, std::string(8000, '(') + "rho" + std::string(8000, ')') + "\n");
         },
         "parentheses nested deeper than 32"},
        {"huge exponent", [](const std::string& p) { write_file(p, "(1+dl)^99999999\n"); },
         "an exponent beyond 64 (99999999): a larger power costs too much to expand"},
        // Text that crashed or stalled the parser or the algebra behind it.
        {"function call", [](const std::string& p) { write_file(p, "sin()\n"); },
         "a call of sin(...): no function but sqrt is allowed"},
        {"call of a field", [](const std::string& p) { write_file(p, "frho()\n"); },
         "a call of frho(...): no function but sqrt is allowed"},
        {"list", [](const std::string& p) { write_file(p, "{1,2}\n"); }, "'{' is not allowed"},
        {"decimal exponent", [](const std::string& p) { write_file(p, "o^2e5\n"); },
         "a decimal exponent: an exponent must be a whole number"},
        {"costly expansion",
         [](const std::string& p) { write_file(p, "(1+o)^64*(1+dl)^64*(1+cs)^64\n"); },
         "its expansion could reach 274625 terms, beyond the bound of 200000: too costly to "
         "normalise"},
        {"oversized file",
         [](const std::string& p) {
             write_file(p, "rho\n" + std::string(coefficient_text::max_file_bytes, ' '));
         },
         "larger than 4194304 bytes"},
        {"equation is a file",
         [](const std::string& p) {
             const fs::path eq = fs::path(p).parent_path();
             fs::remove_all(eq);
             write_file(eq, "rho\n");
         },
         "Not a directory", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        save_three_equations(c);
        const std::string broken = "run/pde_01/" + target;
        fs::remove(broken);
        k.plant(broken);

        const RunResult r = run_program(QUENBY_PROGRAM, "run");
        EXPECT_EQ(r.status, 1);
        const std::string named = k.name.empty() ? "run/pde_01" : "run/pde_01/" + k.name;
        EXPECT_EQ(r.err, "quenby: " + named + ": " + k.reason +
                             "\nquenby: could not read run/pde_01: no fragment written for it\n");
        expect_fragments_of_0_and_2_only();
    }
}

// A coefficient that reads well but fails once normalised (a denominator
// that is 0 only after expansion) fails its own equation in one line; the
// others are written.
TEST(QuenbyProgram, AnErrorOfTheAlgebraStaysWithItsEquation) {
    ScratchDir scratch;
    LBM_local c;
    save_three_equations(c);
    write_file("run/pde_01/coef_fu(t,x,y,z)_x", "1/((1+o)^2-o^2-2*o-1)\n");

    const RunResult r = run_program(QUENBY_PROGRAM, "run");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quenby: run/pde_01: division by zero (no fragment written for it)\n");
    EXPECT_EQ(count_of(r.out, "working on "), 3);
    EXPECT_TRUE(ends_with_run_time(r.out)) << r.out;
    expect_fragments_of_0_and_2_only();
}

// Each form the writers use reads back, through the program: a generated
// coefficient, a half power, the coefficient symbols of a symbolic run, a
// power over a power, a long chain of signs.
TEST(QuenbyProgram, ReadsEveryFormTheWritersUse) {
    ScratchDir scratch;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"coef_fu(t,x,y,z)_xx", "-3/2*dt^(-1)*dl^2*rho*u^2+1/2*dt^(-1)*dl^2*rho-dt^(-1)*cs^2*o^(-1)*"
                                "dl^2*rho+dt^(-1)*o^(-1)*dl^2*rho"},
        {"coef_frho(t,x,y,z)_x", "sqrt(cs)*rho"},
        {"coef_fu(t,x,y,z)_x", "a0*c0_12*dl*dt^(-1)"},
        {"coef_frho(t,x,y,z)_t", "o^2/dl^3"},
        {"coef_fv(t,x,y,z)_y", std::string(9000, '-') + "u"},
    };
    for (const auto& [name, text] : files)
        write_file("run/pde_00/" + name, text + "\n");
    const RunResult r = run_program(QUENBY_PROGRAM, "run");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string fragment = read_file("run/spatial_EPDE/pde_00.tex");
    EXPECT_EQ(count_of(fragment, "{\\color{blue}"), 5) << fragment;
    EXPECT_NE(fragment.find("\\sqrt{c_s}"), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("c0_12"), std::string::npos) << fragment;
}

// What is no result directory, or cannot take its fragments, fails the run.
TEST(QuenbyProgram, NoEquationOrNoPlaceForTheFragment) {
    ScratchDir scratch;
    LBM_local c;
    Equation eq(c, 4, momentum_equation(c));
    fs::create_directory("empty");
    // A directory whose equations are gone keeps the fragments made of them.
    write_file("empty/spatial_EPDE/pde_00.tex", "a fragment of an earlier run\n");
    write_file("file", "not a directory\n");
    eq.pde.save("blocked", "pde_%02d", 0);
    fs::create_directories("blocked/spatial_EPDE/pde_00.tex");
    struct Case {
        const char* dir;
        std::string err;
    };
    const Case cases[] = {
        {"empty", "quenby: empty holds no equation (looked for pde_00 to pde_03)\n"},
        {"file", "quenby: file: Not a directory\n"},
        {"blocked", "quenby: blocked/spatial_EPDE/pde_00.tex: Is a directory\n"},
    };
    for (const Case& k : cases) {
        const RunResult r = run_program(QUENBY_PROGRAM, k.dir);
        EXPECT_EQ(r.status, 1) << k.dir;
        EXPECT_EQ(r.err, k.err) << k.dir;
    }
    EXPECT_TRUE(fs::is_directory("blocked/spatial_EPDE/pde_00.tex"));
    EXPECT_EQ(read_file("empty/spatial_EPDE/pde_00.tex"), "a fragment of an earlier run\n");
}

TEST(QuenbyFragments, CompileWithPdflatex) {
    if (!pdflatex_available())
        GTEST_SKIP() << "pdflatex is not installed";
    ScratchDir scratch;
    LBM_local c;
    // A coefficient of eleven terms: its rest is named and linked.
    GiNaC::ex long_sum = 0;
    for (int k = 0; k < 11; ++k)
        long_sum += c.omega_k[k] * c.fun.u;
    Equation rho_eq(c, 4, density_equation(c) + long_sum * dx(c.fun.rho, c));
    Equation u_eq(c, 4, momentum_equation(c) + 2 * c.fun.rho * c.fun.v);
    rho_eq.pde.save("run", "pde_%02d", 0);
    u_eq.pde.save("run", "pde_%02d", 1);
    testing::internal::CaptureStdout();
    quenby("run", 4, 2);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(read_file("run/spatial_EPDE/pde_00.tex").find("where:"), std::string::npos);
    EXPECT_EQ(compile_fragments({"run/spatial_EPDE/pde_00.tex", "run/spatial_EPDE/pde_01.tex"}),
              "");
}
