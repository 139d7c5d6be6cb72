// Whole derivations through execute at reduced orders, read back from the
// written coefficient files and checked against the known equivalent
// equations: advection-diffusion with diffusivity cs^2 (1/o - 1/2) dl^2/dt,
// mass conservation, and the viscosity of the D2Q9 momentum equation.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/execute.h"

namespace fs = std::filesystem;
using GiNaC::ex;

namespace {

// One working directory per test process; every derivation runs in it once.
struct Workspace {
    std::string path;
    std::set<std::string> done;
    Workspace() {
        char name[] = "/tmp/test_execute_XXXXXX";
        path = mkdtemp(name);
        if (chdir(path.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << path;
    }
    ~Workspace() { fs::remove_all(path); }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// The result directory of a run, derived on first use.
template <class Scheme> std::string derived(int pde_type, int order, bool do_subs = false) {
    Workspace& w = workspace();
    const std::string dir =
        result_dir_name(pde_type, lattice_word<Scheme>::value, order, order, do_subs);
    if (w.done.insert(dir).second)
        execute<Scheme>(pde_type, order, order, do_subs);
    return dir;
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<fs::path> log_files(const std::string& dir) {
    std::vector<fs::path> logs;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("log_", 0) == 0)
            logs.push_back(e.path());
    return logs;
}

// An equation read back as the reports read it: over the fields rho, u, v, w
// (numbers 0 to 3), with the scheme's symbols by name.
template <class Scheme> struct Equation {
    Scheme s;
    ex rho, u, v, w;
    TPDE T;
    Equation(const std::string& dir, int order) {
        rho = frho(s.t, s.x, s.y, s.z);
        u = fu(s.t, s.x, s.y, s.z);
        v = fv(s.t, s.x, s.y, s.z);
        w = fw(s.t, s.x, s.y, s.z);
        std::map<std::string, ex> table = {{"rho", rho},   {"u", u},     {"v", v},     {"w", w},
                                           {"o", s.omega}, {"cs", s.cs}, {"dl", s.dl}, {"dt", s.dt},
                                           {"t", s.t},     {"x", s.x},   {"y", s.y},   {"z", s.z}};
        std::vector<ex> fields = {rho, u, v, w};
        T.allocate(fields, order, order, s.t, s.x, s.y, s.z);
        EXPECT_TRUE(fs::is_directory(dir)) << dir;
        T.load(dir.c_str(), table);
    }
    ex nu() const { return s.cs * s.cs * (1 / ex(s.omega) - ex(1) / 2) * s.dl * s.dl / s.dt; }
};

bool same(const ex& a, const ex& b) {
    return (a - b).normal().expand().is_zero();
}

struct Coef {
    const char* name;
    int q, t, x, y, z;
    ex expected;
};

template <class Scheme>
void expect_coefficients(Equation<Scheme>& E, const std::vector<Coef>& table, const char* eq) {
    for (const Coef& c : table) {
        const ex got = E.T.data_r(c.q, c.t, c.x, c.y, c.z);
        EXPECT_TRUE(same(got, c.expected))
            << eq << ", " << c.name << ": got " << got << ", expected " << c.expected;
    }
}

} // namespace

// --- advection-diffusion: d_t rho + d_x(rho u) = D (d_x^2 + d_y^2) rho + ... ---

template <class Scheme, int Order> struct AdeRun {
    using S = Scheme;
    static constexpr int order = Order;
};
template <class Run> class AdvectionDiffusion : public ::testing::Test {};
using AdeRuns = ::testing::Types<AdeRun<D1Q3_SRT<D1Q3_M1>, 2>, AdeRun<D1Q3_SRT<D1Q3_M1>, 3>,
                                 AdeRun<D2Q5_SRT<D2Q5_M1>, 2>, AdeRun<D2Q5_SRT<D2Q5_M1>, 3>>;
TYPED_TEST_SUITE(AdvectionDiffusion, AdeRuns);

TYPED_TEST(AdvectionDiffusion, DensityEquationHasTheKnownDiffusivity) {
    using S = typename TypeParam::S;
    const std::string dir = derived<S>(ADE, TypeParam::order);
    Equation<S> E(dir + "/pde_00", TypeParam::order);
    const ex dl = E.s.dl, dt = E.s.dt;
    std::vector<Coef> table = {
        {"d_t rho", 0, 1, 0, 0, 0, 1},
        {"d_x rho", 0, 0, 1, 0, 0, E.u * dl / dt},
        {"d_x u", 1, 0, 1, 0, 0, E.rho * dl / dt},
        {"d_x^2 rho", 0, 0, 2, 0, 0, -E.nu()},
        {"d_t^2 rho", 0, 2, 0, 0, 0, 0},
    };
    if (E.s.d > 1) {
        table.push_back({"d_y rho", 0, 0, 0, 1, 0, E.v * dl / dt});
        table.push_back({"d_y^2 rho", 0, 0, 0, 2, 0, -E.nu()});
    }
    expect_coefficients(E, table, dir.c_str());
    EXPECT_TRUE(E.T.abs_term.is_zero()) << E.T.abs_term;
    EXPECT_FALSE(fs::exists(dir + "/pde_01"));
}

// --- Navier-Stokes ---------------------------------------------------------------

template <class Scheme> class NavierStokes : public ::testing::Test {};
using NseSchemes = ::testing::Types<D1Q3_SRT<D1Q3_M1>, D2Q9_SRT<D2Q9_M1>>;
TYPED_TEST_SUITE(NavierStokes, NseSchemes);

// d + 1 equations; the density equation is d_t rho + div(rho u) = 0 with no
// second-order term.
TYPED_TEST(NavierStokes, OneEquationPerConservedQuantityAndMassIsConserved) {
    using S = TypeParam;
    const std::string dir = derived<S>(NSE, 2);
    Equation<S> E(dir + "/pde_00", 2);
    const int d = E.s.d;
    for (int i = 0; i <= d; ++i) {
        const std::string name = format_string("pde_%02d", i);
        EXPECT_TRUE(fs::is_directory(dir + "/" + name)) << name;
        EXPECT_TRUE(fs::is_regular_file(dir + "/spatial_EPDE_raw/" + name + ".tex")) << name;
    }
    EXPECT_FALSE(fs::exists(dir + format_string("/pde_%02d", d + 1)));

    const ex dl = E.s.dl, dt = E.s.dt;
    std::vector<Coef> table = {
        {"d_t rho", 0, 1, 0, 0, 0, 1},
        {"d_x rho", 0, 0, 1, 0, 0, E.u * dl / dt},
        {"d_x u", 1, 0, 1, 0, 0, E.rho * dl / dt},
        {"d_x^2 rho", 0, 0, 2, 0, 0, 0},
        {"d_x^2 u", 1, 0, 2, 0, 0, 0},
    };
    if (d > 1) {
        table.push_back({"d_y rho", 0, 0, 0, 1, 0, E.v * dl / dt});
        table.push_back({"d_y v", 2, 0, 0, 1, 0, E.rho * dl / dt});
        table.push_back({"d_y u", 1, 0, 0, 1, 0, 0});
        table.push_back({"d_y^2 v", 2, 0, 0, 2, 0, 0});
    }
    expect_coefficients(E, table, "density equation");
}

// The x-momentum equation of D2Q9: d_t(rho u) + ... = rho nu d_y^2 u + ...
TEST(NavierStokesD2Q9, MomentumEquationHasTheKnownViscosity) {
    using S = D2Q9_SRT<D2Q9_M1>;
    const std::string dir = derived<S>(NSE, 2);
    Equation<S> E(dir + "/pde_01", 2);
    const ex dl = E.s.dl, dt = E.s.dt;
    expect_coefficients(E,
                        {{"d_t u", 1, 1, 0, 0, 0, E.rho},
                         {"d_t rho", 0, 1, 0, 0, 0, E.u},
                         {"d_y^2 u", 1, 0, 0, 2, 0, -E.rho * E.nu()},
                         {"d_x rho", 0, 0, 1, 0, 0, (E.u * E.u + E.s.cs * E.s.cs) * dl / dt}},
                        "x-momentum equation");
}

// --- the result directory and its log ---------------------------------------------

namespace {

// The step titles of a run as the log shows them, numbered from 0.
void expect_step_lines(const std::vector<std::string>& messages) {
    std::vector<std::string> steps;
    for (const std::string& m : messages)
        if (m.rfind("step ", 0) == 0)
            steps.push_back(m);
    ASSERT_GE(steps.size(), 9u);
    const std::vector<std::string> fixed = {
        "step 0: allocate conserved and nonconserved quantities",
        "step 1: assemble initial PDE",
        "step 2: eliminate zero-th order derivatives",
        "step 3: Gaussian elimination of nonconserved quantities",
        "step 4: elimination of higher order derivatives of conserved quantities",
        "step 5: elimination of higher order derivatives of conserved quantities",
        "step 6: eliminate all spatial derivatives up to time order=1",
    };
    for (size_t i = 0; i < fixed.size(); ++i)
        EXPECT_EQ(steps[i], fixed[i]);
    const size_t K = steps.size() - fixed.size() - 1; // levels computed
    for (size_t k = 1; k <= K; ++k)
        EXPECT_EQ(steps[6 + k], format_string("step %zu: eliminate all spatial derivatives of time "
                                              "derivatives of order=%zu",
                                              6 + k, k));
    EXPECT_EQ(steps.back(), format_string("step %zu: output and save", 7 + K));
}

std::string message(const std::string& line) {
    return line.substr(line.find("B] ") + 3);
}

} // namespace

TEST(ResultDirectory, LayoutLogAndSecondInvocation) {
    using S = D1Q3_SRT<D1Q3_M1>;
    const std::string dir = derived<S>(ADE, 2);
    EXPECT_EQ(dir, "output_ade_d1q3_srt_M1_2_2");
    EXPECT_EQ(result_dir_name(NSE, "d2q9", 4, 4, false), "output_nse_d2q9_srt_M1_4_4");
    EXPECT_TRUE(fs::is_directory(dir + "/pde_00"));
    EXPECT_TRUE(fs::is_regular_file(dir + "/pde_00/coef_frho(t,x,y,z)_t"));
    EXPECT_TRUE(fs::is_regular_file(dir + "/spatial_EPDE_raw/pde_00.tex"));
    EXPECT_FALSE(fs::exists("default"));

    auto logs = log_files(dir);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].filename().string(), format_string("log_%d", int(getpid())));
    std::vector<std::string> messages;
    for (const std::string& l : lines_of(logs[0]))
        messages.push_back(message(l));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(),
              format_string("VARNO: d=1 q=3 order=2 mfco=2 model=d1q3_srt M=M1 pde_type=ADE "
                            "do_subs=no pid=%d",
                            int(getpid())));
    EXPECT_EQ(messages[1], "compute ADE");
    EXPECT_EQ(messages.back(), "Finished");
    expect_step_lines(messages);

    // A second invocation (another process) writes anew and adds its own log.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execute<S>(ADE, 2, 2, false);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(log_files(dir).size(), 2u);
    Equation<S> E(dir + "/pde_00", 2);
    EXPECT_TRUE(same(E.T.data_r(0, 0, 2, 0, 0), -E.nu()));
}

TEST(ResultDirectory, SymbolicRunWritesSubstitutionLists) {
    using S = D1Q3_SRT<D1Q3_M1>;
    const std::string dir = derived<S>(ADE, 2, true);
    EXPECT_EQ(dir, "output_ade_d1q3_srt_M1_2_2_symbolic");
    EXPECT_TRUE(fs::is_directory(dir + "/pde_00_subs"));
    EXPECT_FALSE(fs::exists(dir + "/pde_00"));
    EXPECT_TRUE(fs::is_regular_file(dir + "/spatial_EPDE_raw/pde_00.tex"));
    const auto subs = lines_of(dir + "/subs/subs_list_0");
    ASSERT_FALSE(subs.empty());
    for (size_t i = 0; i < subs.size(); ++i)
        EXPECT_EQ(subs[i].rfind(format_string("a%zu==", i), 0), 0u) << subs[i];
    const auto logs = log_files(dir);
    ASSERT_EQ(logs.size(), 1u);
    const auto lines = lines_of(logs[0]);
    EXPECT_NE(lines.front().find("pde_type=ADE do_subs=yes pid="), std::string::npos);
}
