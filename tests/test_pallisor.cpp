#include "tools/pallisor_report.h"

#include <regex>

#include <gtest/gtest.h>

#include "tests/tools_fixture.h"
#include "tools/tool_main.h"

namespace {

std::string latex(const GiNaC::ex& e) {
    std::ostringstream os;
    os << GiNaC::latex << e;
    return os.str();
}

// Models of one equation held in memory, each over the context's fields.
struct Models {
    ModelSet set;
    void add(int m, LBM_local& c, const GiNaC::ex& e) {
        std::vector<GiNaC::ex> fields = c.fields();
        set.stores[m].allocate(fields, 4, 2, c.t, c.x, c.y, c.z);
        set.stores[m].eat(e);
        set.found[m] = true;
    }
};

struct Captured {
    std::string out;
    std::string error; // what() of the exception, "" when none
};

Captured run_pallisor(const char* prefix, const char* suffix, bool hyperref = true) {
    Captured r;
    testing::internal::CaptureStdout();
    try {
        pallisor(prefix, suffix, 4, 2, hyperref);
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

} // namespace

TEST(TermWalk, OrderOfTermsAndEachStoredProductOnce) {
    LBM_local c;
    Models models;
    models.add(0, c, 0);
    const TPDE& ref = models.set.stores[0];
    std::vector<Term> terms;
    for_each_term(ref, 2, [&](const Term& t) { terms.push_back(t); });

    // Order 1: t, x, y, z, every field before the next derivative.
    auto code = [](const Derivative& d) {
        return std::string(d.t, 't') + std::string(d.x, 'x') + std::string(d.y, 'y') +
               std::string(d.z, 'z');
    };
    std::string first_order;
    for (int k = 0; k < 16; ++k) {
        ASSERT_FALSE(terms[k].product);
        EXPECT_EQ(terms[k].first.q, k % 4);
        if (k % 4 == 0)
            first_order += code(terms[k].first) + " ";
    }
    EXPECT_EQ(first_order, "t x y z ");
    // Then the products of two first-order derivatives, then order 2.
    int products = 0, met_once = 0;
    size_t k = 16;
    for (; k < terms.size() && terms[k].product; ++k) {
        ++products;
        EXPECT_EQ(terms[k].first.n + terms[k].second.n, 2);
        if (terms[k].first.i <= terms[k].second.i)
            ++met_once;
    }
    EXPECT_EQ(products, 16 * 16);
    EXPECT_EQ(met_once, 16 * 17 / 2);
    std::string second_order;
    for (size_t j = k; j < terms.size() && terms[j].first.n == 2; j += 4)
        second_order += code(terms[j].first) + " ";
    EXPECT_EQ(second_order, "tt tx xx ty xy yy tz xz yz zz ");
    // Nothing but linear terms afterwards, up to order 4.
    for (; k < terms.size(); ++k)
        EXPECT_FALSE(terms[k].product);
    EXPECT_EQ(terms.back().first.n, 4);
    EXPECT_EQ(terms.size(), 16u + 256u + 4u * (10 + 20 + 35));
}

// The stored products of order 2 in the order the walk meets them: first
// derivative outer, then the second, then the second's field, the first's
// field innermost. Three fields, so that the two field loops' order shows.
TEST(TermWalk, StoredProductsInWalkOrder) {
    LBM_local c;
    const GiNaC::ex rho = c.fun.rho, u = c.fun.u, v = c.fun.v;
    Models models;
    models.add(0, c,
               dt(rho, c) * dx(u, c) + dx(rho, c) * dt(u, c) + pow(dx(u, c), 2) +
                   dx(rho, c) * dx(v, c));
    TPDE& ref = models.set.stores[0];
    const char* const names[] = {"rho", "u", "v", "w"};
    auto text = [&](const Derivative& d) {
        return std::string(names[d.q]) + "_" + std::string(d.t, 't') + std::string(d.x, 'x') +
               std::string(d.y, 'y') + std::string(d.z, 'z');
    };
    std::string met;
    for_each_term(ref, 2, [&](const Term& t) {
        if (t.product && !term_value(ref, t).is_zero())
            met += text(t.first) + "*" + text(t.second) + " ";
    });
    EXPECT_EQ(met, "rho_t*u_x rho_x*u_t u_x*u_x rho_x*v_x ");
}

TEST(TermWalk, ScaleFactors) {
    LBM_local c;
    const GiNaC::ex dl = c.dl, dt = c.dt;
    auto d = [](int t, int x, int y, int z) { return Derivative{0, t, x, y, z, t + x + y + z, 0}; };
    struct Case {
        Term term;
        GiNaC::ex expected;
    };
    const Case cases[] = {
        {{d(1, 0, 0, 0), {}, false}, 1},
        {{d(0, 1, 0, 0), {}, false}, dl / dt},
        {{d(2, 0, 0, 0), {}, false}, dt},
        {{d(1, 1, 1, 1), {}, false}, pow(dl, 3)},
        {{d(0, 1, 0, 0), d(0, 0, 1, 0), true}, pow(dl, 2) / dt},
        {{d(1, 0, 0, 0), d(1, 0, 0, 0), true}, dt},
        {{d(1, 0, 0, 0), d(0, 0, 0, 1), true}, dl},
    };
    for (const Case& k : cases) {
        const GiNaC::ex s = scale_factor(k.term, c.dl, c.dt);
        EXPECT_TRUE((s - k.expected).normal().is_zero()) << s << " against " << k.expected;
    }
}

// Three models of one density equation: the first time derivative and the
// advection term shared; the product dx rho dx u 0 in SRT, equal in MRT1 and
// MRT2; the diffusion term equal in SRT and MRT2, other in MRT1.
class ComparisonLayout : public ::testing::Test {
  protected:
    LBM_local c;
    Models models;
    GiNaC::ex rho = c.fun.rho, u = c.fun.u;
    GiNaC::ex s2 = pow(c.dl, 2) / c.dt;

    void SetUp() override {
        const GiNaC::ex shared = dt(rho, c) + rho * c.dl / c.dt * dx(u, c);
        const GiNaC::ex cross = c.cs * s2 * dx(rho, c) * dx(u, c);
        models.add(0, c, shared - 2 * c.omega * s2 * dx(rho, c, 2));
        models.add(1, c, shared - 3 * c.omega * s2 * dx(rho, c, 2) + cross);
        models.add(2, c, shared - 2 * c.omega * s2 * dx(rho, c, 2) + cross);
    }

    std::string expected() const {
        const std::string A1 = "C_{{\\D_x\\rho},{\\D_x\\ou}}", A2 = "C_{{\\D_x^{2}\\rho}}";
        const std::string B1 = "{\\color{blue}\\frac{ \\partial \\rho}{\\partial \\x} "
                               "\\frac{ \\partial \\ou}{\\partial \\x}}";
        const std::string B2 = "{\\color{blue}\\frac{ \\partial^2 \\rho}{\\partial \\x^{2}}}";
        const std::string S = latex(s2), P = "compare_0_cmp_";
        auto note = [&](const std::string& A, const std::string& B, const char* n) {
            return "\\phantomsection\\label{C" + P + n + "}\n" +
                   "\n\\noindent\\textbf{coefficient ${\\color{darkgreen}" + A +
                   "^{(0)\\modelq}}$ at \\hyperref[E" + P + n + "]{$" + B + "$}:}\n\\vskip 1em\n\n";
        };
        auto line = [&](const std::string& A, const char* label, const std::string& value) {
            return "${\\color{darkgreen}" + A + "^{(0),\\modelqc\\mathrm{" + label + "}}} = \n " +
                   value + "$\n\\vskip 1em\n\n";
        };
        auto same_as = [&](const std::string& A, const char* label) {
            return A + "^{(0),\\modelqc\\mathrm{" + label + "}} \n ";
        };
        auto named = [&](const std::string& A, const std::string& B, const char* n) {
            return "$+$\n${\\color{darkgreen}\\hyperref[C" + P + n + "]{" + A + "^{(0)\\modelq}}}" +
                   S + B + "$\n{\\phantomsection\\label{E" + P + n + "}} \n";
        };
        return "\\begin{flushleft}\n\\noindent\n"
               "${\\color{blue}\\frac{ \\partial \\rho}{\\partial t}}$\n"
               "$+$\n$\\rho" +
               latex(c.dl / c.dt) + "{\\color{blue}\\frac{ \\partial \\ou}{\\partial \\x}}$\n" +
               named(A1, B1, "1") + named(A2, B2, "2") +
               "$=0,$\n\\vskip 1em\nwhere:\\end{flushleft}\n\n"
               "\\begin{flushleft}\n\\scriptsize\n\\noindent\n" +
               note(A1, B1, "1") + line(A1, "SRT", "0") + line(A1, "MRT1", latex(c.cs)) +
               line(A1, "MRT2", same_as(A1, "MRT1")) + note(A2, B2, "2") +
               line(A2, "SRT", " ( " + latex(-2 * c.omega) + " ) ") +
               line(A2, "MRT1", " ( " + latex(-3 * c.omega) + " ) ") +
               line(A2, "MRT2", same_as(A2, "SRT")) + "\\end{flushleft}\n";
    }
};

TEST_F(ComparisonLayout, NamedCoefficientsNotesAndBackReferences) {
    EXPECT_EQ(comparison_text(models.set, 0, "compare_0_cmp_", true, 2, c.dl, c.dt), expected());
}

TEST_F(ComparisonLayout, WithoutHyperrefTheSameTextLacksTheLinks) {
    std::string linked = expected();
    linked =
        std::regex_replace(linked, std::regex(R"(\{\\phantomsection\\label\{E[^}]*\}\} \n)"), "");
    linked = std::regex_replace(linked, std::regex(R"(\\phantomsection\\label\{C[^}]*\}\n)"), "");
    linked = std::regex_replace(linked, std::regex(R"(\\hyperref\[[CE][^\]]*\])"), "");
    EXPECT_EQ(comparison_text(models.set, 0, "compare_0_cmp_", false, 2, c.dl, c.dt), linked);
}

TEST_F(ComparisonLayout, ReferenceIsTheFirstFoundModel) {
    // Without SRT, MRT1 decides and names the values; MRT2 differs from it.
    models.set.found[0] = false;
    const std::string text = comparison_text(models.set, 0, "p", true, 2, c.dl, c.dt);
    EXPECT_EQ(count_of(text, "\\textbf{coefficient"), 1);
    EXPECT_EQ(text.find("\\mathrm{SRT}"), std::string::npos);
    EXPECT_NE(text.find("\\mathrm{MRT1}}} = \n  ( " + latex(-3 * c.omega) + " ) $"),
              std::string::npos)
        << text;
}

// Four models of two first time derivatives, whose scale factor is 1:
// dt rho 1 in SRT, MRT1 and MRT2, 2 in CLBM1; dt u 0 in all but MRT2.
TEST(ComparisonNotes, EqualValuesNameTheFirstModelZerosAndOnesAreShown) {
    LBM_local c;
    const GiNaC::ex rho = c.fun.rho, u = c.fun.u;
    Models models;
    models.add(0, c, dt(rho, c));
    models.add(1, c, dt(rho, c));
    models.add(2, c, dt(rho, c) + c.omega * dt(u, c));
    models.add(3, c, 2 * dt(rho, c));
    TPDE& ref = models.set.stores[0];
    auto value = [&](const GiNaC::ex& e) {
        std::ostringstream os;
        os << GiNaC::latex;
        ref.factorize_latex_simple(os, e);
        return os.str();
    };
    const std::string A1 = "C_{" + ref.derivative_tex_short(0, 1, 0, 0, 0) + "}",
                      A2 = "C_{" + ref.derivative_tex_short(1, 1, 0, 0, 0) + "}";
    const std::string B1 = "{\\color{blue}" + ref.derivative_tex(0, 1, 0, 0, 0) + "}",
                      B2 = "{\\color{blue}" + ref.derivative_tex(1, 1, 0, 0, 0) + "}";
    auto named = [&](const std::string& A, const std::string& B) {
        return "${\\color{darkgreen}{" + A + "^{(0)\\modelq}}}" + B + "$\n";
    };
    auto note = [&](const std::string& A, const std::string& B) {
        return "\n\\noindent\\textbf{coefficient ${\\color{darkgreen}" + A +
               "^{(0)\\modelq}}$ at {$" + B + "$}:}\n\\vskip 1em\n\n";
    };
    auto line = [&](const std::string& A, const char* label, const std::string& shown) {
        return "${\\color{darkgreen}" + A + "^{(0),\\modelqc\\mathrm{" + label + "}}} = \n " +
               shown + "$\n\\vskip 1em\n\n";
    };
    auto same_as = [&](const std::string& A, const char* label) {
        return A + "^{(0),\\modelqc\\mathrm{" + label + "}} \n ";
    };
    const std::string expected =
        "\\begin{flushleft}\n\\noindent\n" + named(A1, B1) + "$+$\n" + named(A2, B2) +
        "$=0,$\n\\vskip 1em\nwhere:\\end{flushleft}\n\n"
        "\\begin{flushleft}\n\\scriptsize\n\\noindent\n" +
        note(A1, B1) + line(A1, "SRT", value(1)) + line(A1, "MRT1", same_as(A1, "SRT")) +
        line(A1, "MRT2", same_as(A1, "SRT")) + line(A1, "CLBM1", value(2)) + note(A2, B2) +
        line(A2, "SRT", value(0)) + line(A2, "MRT1", value(0)) + line(A2, "MRT2", value(c.omega)) +
        line(A2, "CLBM1", value(0)) + "\\end{flushleft}\n";
    EXPECT_EQ(comparison_text(models.set, 0, "p", false, 2, c.dl, c.dt), expected);
    EXPECT_EQ(value(1), "1");
    EXPECT_EQ(value(0), "0");
}

// Same terms: signs, a sum never negated (even when all its terms are
// negative), coefficients 1, scaled values and a squared derivative, which
// comes after the first-order terms and before those of order 2.
TEST(ComparisonSameTerms, SignAndScale) {
    LBM_local c;
    const GiNaC::ex rho = c.fun.rho, u = c.fun.u;
    Models models;
    const GiNaC::ex e = -2 * u * dt(rho, c) + -(1 + c.omega) * c.dl / c.dt * dx(u, c) -
                        c.dl / c.dt * dx(c.fun.v, c) + c.dt * rho.diff(c.t, 2) +
                        c.cs * pow(c.dl, 2) / c.dt * pow(dx(u, c), 2);
    models.add(0, c, e);
    models.add(5, c, e);
    const std::string text = comparison_text(models.set, 2, "p", true, 2, c.dl, c.dt);
    const std::string S = latex(c.dl / c.dt);
    TPDE& ref = models.set.stores[0];
    std::ostringstream sum, two_u;
    sum << GiNaC::latex;
    two_u << GiNaC::latex;
    ref.factorize_latex_simple(sum, -1 - c.omega);
    ref.factorize_latex_simple(two_u, 2 * u);
    EXPECT_EQ(text, "\\begin{flushleft}\n\\noindent\n"
                    "$-$\n$" +
                        two_u.str() +
                        "{\\color{blue}\\frac{ \\partial \\rho}{\\partial t}}$\n"
                        "$+$\n$" +
                        sum.str() + S +
                        "{\\color{blue}\\frac{ \\partial \\ou}{\\partial \\x}}$\n"
                        "$-$\n$" +
                        S +
                        "{\\color{blue}\\frac{ \\partial \\ov}{\\partial \\x}}$\n"
                        "$+$\n$" +
                        latex(c.cs) + latex(pow(c.dl, 2) / c.dt) +
                        "\\left({\\color{blue}\\frac{ \\partial \\ou}{\\partial \\x}}\\right)^2$\n"
                        "$+$\n$" +
                        latex(c.dt) +
                        "{\\color{blue}\\frac{ \\partial^2 \\rho}{\\partial t^{2}}}$\n"
                        "$=0.$\n\\end{flushleft}\n\n");
}

// Result directories of the setting P_<model>_S: SRT with equations 0 and
// 1; MRT1 as a symbolic run (equation 0, and equation 2 under the "_subs"
// name) and as a plain run (equations 0 and 1); MRT2 with equation 2 only;
// CLBM1 with an unreadable equation 0.
class ComparisonRun : public ::testing::Test {
  protected:
    ScratchDir scratch;
    LBM_local c;

    void SetUp() override {
        const GiNaC::ex rho = c.fun.rho, u = c.fun.u;
        const GiNaC::ex d = c.dl / c.dt;
        auto eq = [&](const GiNaC::ex& a) { return dt(rho, c) + a * d * dx(u, c); };
        save(eq(rho), "P_srt_S", "pde_%02d", 0);
        save(eq(rho), "P_srt_S", "pde_%02d", 1);
        save(eq(c.cs), "P_mrt1_S_symbolic", "pde_%02d", 0);
        save(eq(c.cs), "P_mrt1_S_symbolic", "pde_%02d_subs", 2);
        save(eq(c.omega), "P_mrt1_S", "pde_%02d", 0);
        save(eq(rho), "P_mrt1_S", "pde_%02d", 1);
        save(eq(c.omega), "P_mrt2_S", "pde_%02d", 2);
        save(eq(rho), "P_clbm1_S", "pde_%02d", 0);
        write_file("P_clbm1_S/pde_00/coef_1", "rho*/2\n");
    }
    void save(const GiNaC::ex& e, const char* dir, const char* fmt, int i) {
        Equation s(c, 4, e);
        s.pde.save(dir, fmt, i);
    }
};

TEST_F(ComparisonRun, DiscoveryFilesAndTheModelLeftOut) {
    testing::internal::CaptureStderr();
    const Captured r = run_pallisor("P", "S");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.out, "pde 0 found P_srt_S/pde_00\n"
                     "pde 0 found P_mrt1_S_symbolic/pde_00\n"
                     "pde 0 found P_clbm1_S/pde_00\n"
                     "pde 1 found P_srt_S/pde_01\n"
                     "pde 1 found P_mrt1_S/pde_01\n"
                     "pde 2 found P_mrt2_S/pde_02\n");
    EXPECT_EQ(
        r.error,
        "could not read P_clbm1_S/pde_00: model clbm1 left out of the comparison of equation 0");
    EXPECT_NE(err.find("P_clbm1_S/pde_00/coef_1"), std::string::npos) << err;

    const std::string eq0 = read_file("compare_P_S_4_2/pde_00.tex");
    // The symbolic run of MRT1 is the one compared; CLBM1 is not.
    EXPECT_EQ(count_of(eq0, "\\textbf{coefficient"), 1);
    EXPECT_NE(eq0.find("\\mathrm{SRT}}} = \n \\rho$"), std::string::npos) << eq0;
    EXPECT_NE(eq0.find("\\mathrm{MRT1}}} = \n " + latex(c.cs) + "$"), std::string::npos) << eq0;
    EXPECT_EQ(eq0.find("CLBM1"), std::string::npos);
    EXPECT_NE(eq0.find("\\label{Ecompare_0_compare_P_S_4_2_1}"), std::string::npos);
    // Equal in both models: no named coefficient.
    const std::string eq1 = read_file("compare_P_S_4_2/pde_01.tex");
    EXPECT_EQ(eq1.find("C_{"), std::string::npos);
    EXPECT_NE(eq1.find("$=0.$\n\\end{flushleft}\n\n"), std::string::npos);
    // MRT2 alone is the reference of equation 2.
    const std::string eq2 = read_file("compare_P_S_4_2/pde_02.tex");
    EXPECT_NE(eq2.find("$" + latex(c.omega) + latex(c.dl / c.dt)), std::string::npos) << eq2;
    EXPECT_FALSE(fs::exists("compare_P_S_4_2/pde_03.tex"));
}

// Every row of the model table: its directory word, found in table order, and
// its label on its line of the note, each model with a value of its own.
TEST_F(ComparisonRun, EveryModelOfTheTableInItsOrder) {
    const char* const rows[][2] = {
        {"srt", "SRT"},       {"mrt1", "MRT1"},   {"mrt2", "MRT2"},
        {"clbm1", "CLBM1"},   {"clbm2", "CLBM2"}, {"culbm1", "CuLBM1"},
        {"culbm2", "CuLBM2"}, {"culbm", "CuLBM"}, {"special", "\\RAWMODEL"},
    };
    std::string found, lines;
    for (int m = 0; m < 9; ++m) {
        const std::string run = std::string("N_") + rows[m][0] + "_S";
        save(dt(c.fun.rho, c) + (m + 2) * c.dl / c.dt * dx(c.fun.u, c), run.c_str(), "pde_%02d", 0);
        found += "pde 0 found " + run + "/pde_00\n";
        lines += std::string(rows[m][1]) + " = " + std::to_string(m + 2) + "\n";
    }
    const Captured r = run_pallisor("N", "S");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.out, found);
    // The model lines of the one note: label and value.
    const std::string text = read_file("compare_N_S_4_2/pde_00.tex");
    const std::regex line(R"(\\modelqc\\mathrm\{([^}]*)\}\}\} = \n (\S+)\$)");
    std::string got;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        got += (*it)[1].str() + " = " + (*it)[2].str() + "\n";
    EXPECT_EQ(got, lines) << text;
}

TEST_F(ComparisonRun, SecondRunOverwrites) {
    run_pallisor("P", "S");
    write_file("compare_P_S_4_2/pde_01.tex", "old");
    run_pallisor("P", "S");
    EXPECT_NE(read_file("compare_P_S_4_2/pde_01.tex"), "old");
}

// The comparison directory is named after the prefix, directory part and
// all, and made in this process's own working directory.
TEST_F(ComparisonRun, ComparisonDirectoryThatCannotBeMadeIsReported) {
    ASSERT_TRUE(fs::equivalent(fs::current_path(), scratch.path()));
    fs::create_directory("runs");
    save(dt(c.fun.rho, c), "runs/P_srt_S", "pde_%02d", 0);
    ASSERT_TRUE(fs::is_directory("runs/P_srt_S/pde_00"));
    ASSERT_FALSE(fs::exists("compare_runs"));
    const long before = problems::total();
    testing::internal::CaptureStderr();
    const Captured missing = run_pallisor("runs/P", "S");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test_pallisor: compare_runs/P_S_4_2: No such file or directory\n");
    EXPECT_EQ(missing.out, "pde 0 found runs/P_srt_S/pde_00\n");
    EXPECT_EQ(missing.error, "");
    EXPECT_GT(problems::total(), before);
    fs::create_directory("compare_runs");
    const Captured made = run_pallisor("runs/P", "S");
    EXPECT_EQ(made.error, "");
    EXPECT_TRUE(fs::exists("compare_runs/P_S_4_2/pde_00.tex")) << made.out;
}

TEST_F(ComparisonRun, ProgramExitStatusAndMessages) {
    struct Case {
        const char* args;
        int status;
        const char* err_starts;
        bool timed;
    };
    // A run that finds nothing leaves the comparison made earlier.
    write_file("compare_Q_S_4_2/pde_00.tex", "of an earlier run\n");
    const Case cases[] = {
        {"", 2, "directory prefix and suffix are missing\n", false},
        {"P", 2, "directory prefix and suffix are missing\n", false},
        {"Q S", 1, "pallisor: no equation found for prefix Q and suffix S", true},
        {"P S", 1, "", true}, // the unreadable CLBM1 equation
    };
    for (const Case& k : cases) {
        const RunResult r = run_program(PALLISOR_PROGRAM, k.args);
        EXPECT_EQ(r.status, k.status) << k.args;
        EXPECT_EQ(r.err.rfind(k.err_starts, 0), 0u) << k.args << ": " << r.err;
        EXPECT_EQ(ends_with_run_time(r.out), k.timed) << k.args << ": " << r.out;
    }
    EXPECT_EQ(read_file("compare_Q_S_4_2/pde_00.tex"), "of an earlier run\n");
    fs::remove_all("P_clbm1_S");
    const RunResult ok = run_program(PALLISOR_PROGRAM, "P S extra");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    EXPECT_TRUE(ends_with_run_time(ok.out)) << ok.out;
}

// A comparison of an earlier run is not left standing for an equation that
// this run does not write, and a file that cannot be written fails the run.
TEST_F(ComparisonRun, NoComparisonFileOfAnEarlierRunStaysInPlace) {
    fs::remove_all("P_clbm1_S");
    ASSERT_EQ(run_program(PALLISOR_PROGRAM, "P S").status, 0);
    ASSERT_TRUE(fs::exists("compare_P_S_4_2/pde_02.tex"));
    write_file("compare_P_S_4_2/pde_03.tex", "of an earlier run\n");
    fs::remove_all("P_mrt2_S"); // the only model with equation 2
    fs::remove("compare_P_S_4_2/pde_01.tex");
    fs::create_directory("compare_P_S_4_2/pde_01.tex");

    const RunResult r = run_program(PALLISOR_PROGRAM, "P S");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pallisor: compare_P_S_4_2/pde_01.tex: Is a directory\n");
    EXPECT_TRUE(fs::exists("compare_P_S_4_2/pde_00.tex"));
    EXPECT_TRUE(fs::is_directory("compare_P_S_4_2/pde_01.tex"));
    EXPECT_FALSE(fs::exists("compare_P_S_4_2/pde_02.tex"));
    EXPECT_FALSE(fs::exists("compare_P_S_4_2/pde_03.tex"));
}

// A value that reads well but fails once normalised fails the comparison of
// its own equation only, which then has no file.
TEST_F(ComparisonRun, AnErrorOfTheAlgebraStaysWithItsEquation) {
    fs::remove_all("P_clbm1_S");
    ASSERT_EQ(run_program(PALLISOR_PROGRAM, "P S").status, 0);
    write_file("P_srt_S/pde_01/coef_fu(t,x,y,z)_x", "1/((1+o)^2-o^2-2*o-1)\n");
    const RunResult r = run_program(PALLISOR_PROGRAM, "P S");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pallisor: compare_P_S_4_2/pde_01.tex: division by zero (not written)\n");
    EXPECT_TRUE(ends_with_run_time(r.out)) << r.out;
    EXPECT_TRUE(fs::exists("compare_P_S_4_2/pde_00.tex"));
    EXPECT_FALSE(fs::exists("compare_P_S_4_2/pde_01.tex"));
    EXPECT_TRUE(fs::exists("compare_P_S_4_2/pde_02.tex"));
}

// A run or an equation that exists but is no directory leaves its model out
// with a message, instead of counting as a model without that equation. A
// symbolic name so taken is named, and the plain run is read instead.
TEST_F(ComparisonRun, EntriesThatAreNoDirectoriesAreReported) {
    fs::remove_all("P_clbm1_S");
    write_file("P_culbm_S", "a file where a result directory belongs\n");
    write_file("P_srt_S_symbolic", "a file left where a symbolic run was\n");
    fs::remove_all("P_mrt2_S/pde_02");
    write_file("P_mrt2_S/pde_02", "a file where an equation belongs\n");
    const RunResult r = run_program(PALLISOR_PROGRAM, "P S");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("pde 0 found P_srt_S/pde_00\npde 0 found P_mrt1_S_symbolic/pde_00\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("pde 1 found P_srt_S/pde_01\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "pallisor: P_srt_S_symbolic: Not a directory\n"
              "pallisor: P_culbm_S: Not a directory\n"
              "pallisor: P_mrt2_S/pde_02: Not a directory\n"
              "pallisor: could not read P_mrt2_S/pde_02: model mrt2 left out of the comparison of "
              "equation 2\n");
    EXPECT_TRUE(fs::exists("compare_P_S_4_2/pde_00.tex"));
    EXPECT_FALSE(fs::exists("compare_P_S_4_2/pde_02.tex"));
}

TEST_F(ComparisonRun, FilesCompileWithPdflatex) {
    if (!pdflatex_available())
        GTEST_SKIP() << "pdflatex is not installed";
    // A red symbol of the table in a named coefficient.
    write_file("P_mrt2_S/pde_00/coef_frho(t,x,y,z)_x", "zeta*D12\n");
    run_pallisor("P", "S");
    ASSERT_NE(read_file("compare_P_S_4_2/pde_00.tex").find("\\color{red}"), std::string::npos);
    EXPECT_EQ(compile_fragments({"compare_P_S_4_2/pde_00.tex", "compare_P_S_4_2/pde_01.tex",
                                 "compare_P_S_4_2/pde_02.tex"}),
              "");
}
