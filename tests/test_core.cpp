// The engine's building blocks on small stores whose answers are known by
// construction: the assembled moment equations, the search for the lowest
// time derivative, the two time-derivative replacements and the Gaussian
// elimination sweep.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "engine/core.h"
#include "test_support.h"

using GiNaC::ex;

namespace {

bool same(const ex& a, const ex& b) {
    return (a - b).normal().expand().is_zero();
}

// A directory for the log lines of one engine, removed afterwards.
struct LogDir : TempDir {
    LogDir() : TempDir("test_core") {}
    // Every line of the log file(s), in order, without the time and memory prefix.
    std::vector<std::string> messages() const {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.path().filename().string().rfind("log_", 0) != 0)
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                lines.push_back(line.substr(line.find("B] ") + 3));
        }
        return lines;
    }
};

// An engine with a log directory, and stores over its fields `fields`.
template <class Scheme> struct Bench {
    CORE<Scheme> core;
    LogDir dir;
    std::vector<ex> fields;
    Bench(int order, std::vector<ex> f) : fields(std::move(f)) {
        core.order = order;
        core.mfco = order;
        core.set_out_dir(dir.path);
    }
    void allocate(TPDE& T) {
        auto& l = core.lbm;
        T.allocate(fields, core.order, core.mfco, l.t, l.x, l.y, l.z);
    }
    ex der(TPDE& T, int q, int t, int x, int y, int z) {
        return T.derivatives[T.ind(q, t, x, y, z)];
    }
};

using D1Q3s = D1Q3_SRT<D1Q3_M1>;
using D2Q5s = D2Q5_SRT<D2Q5_M1>;

struct Coef {
    int q, t, x, y, z;
    ex expected;
};

void expect_linear(TPDE& T, const std::vector<Coef>& table, const char* what) {
    for (const Coef& c : table) {
        const ex got = T.data_r(c.q, c.t, c.x, c.y, c.z);
        EXPECT_TRUE(same(got, c.expected))
            << what << " at (" << c.q << ";" << c.t << "," << c.x << "," << c.y << "," << c.z
            << "): got " << got << ", expected " << c.expected;
    }
}

} // namespace

// D1Q3 advection-diffusion at order 2, fields (rho, mu1, mu2, u): with
// f = Minv (rho, mu1, mu2), moment 0 of the streamed populations is
//   rho + dt rho_t + dl mu1_x + dt^2/2 rho_tt + dl dt mu1_tx + dl^2/2 mu2_xx
// and moment 1 (c^3 = c on the lattice)
//   mu1 + dt mu1_t + dl mu2_x + dt^2/2 mu1_tt + dl dt mu2_tx + dl^2/2 mu1_xx;
// the collision gives rho and (1 - o) mu1 + o rho u.
TEST(AssemblePdes, D1Q3AdvectionDiffusionOrder2) {
    Bench<D1Q3s> b(2, {});
    auto& l = b.core.lbm;
    auto& f = b.core.fun;
    l.pde_type = ADE;
    b.fields = {f.rho, f.mu[1], f.mu[2], f.u};
    TPDE pde[3];
    for (TPDE& T : pde)
        b.allocate(T);
    b.core.assemble_pdes(pde);

    const ex dt = l.dt, dl = l.dl, o = l.omega;
    EXPECT_TRUE(pde[0].abs_term.is_zero()) << pde[0].abs_term;
    expect_linear(pde[0],
                  {{0, 1, 0, 0, 0, dt},
                   {1, 0, 1, 0, 0, dl},
                   {0, 2, 0, 0, 0, dt * dt / 2},
                   {1, 1, 1, 0, 0, dl * dt},
                   {2, 0, 2, 0, 0, dl * dl / 2},
                   {0, 0, 1, 0, 0, 0},
                   {2, 0, 1, 0, 0, 0}},
                  "pde[0]");
    EXPECT_TRUE(same(pde[1].abs_term, o * f.mu[1] - o * f.rho * f.u)) << pde[1].abs_term;
    expect_linear(pde[1],
                  {{1, 1, 0, 0, 0, dt},
                   {2, 0, 1, 0, 0, dl},
                   {1, 2, 0, 0, 0, dt * dt / 2},
                   {2, 1, 1, 0, 0, dl * dt},
                   {1, 0, 2, 0, 0, dl * dl / 2}},
                  "pde[1]");
}

// Lowest time order first, then z, y, x; derivatives found also as factors of
// products; cnt 1 finds nothing.
TEST(FindLowestTimeDerivative, SearchOrder) {
    Bench<D2Q5s> b(3, {});
    auto& f = b.core.fun;
    b.fields = {f.rho, f.u};
    struct Case {
        const char* name;
        std::vector<int> f_orders; // (t, x, y, z) terms of field 0, four ints each
        bool product_with_u_x;     // the first term multiplied by u_x instead
        int cnt;
        bool found;
        int t, x, y, z;
    };
    const std::vector<Case> cases = {
        {"x before y", {1, 0, 1, 0, 1, 1, 0, 0}, false, 4, true, 1, 1, 0, 0},
        {"time order before space", {2, 0, 0, 0, 1, 2, 0, 0}, false, 4, true, 1, 2, 0, 0},
        {"only space", {0, 1, 0, 0, 0, 0, 2, 0}, false, 4, false, 0, 0, 0, 0},
        {"factor of a product", {1, 0, 0, 0}, true, 4, true, 1, 0, 0, 0},
        {"cnt 1 looks at nothing", {1, 0, 0, 0}, false, 1, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TPDE T;
        b.allocate(T);
        ex e = 0;
        for (size_t k = 0; k < c.f_orders.size(); k += 4) {
            const auto& o = c.f_orders;
            e += b.der(T, 0, o[k], o[k + 1], o[k + 2], o[k + 3]);
        }
        if (c.product_with_u_x)
            e = e * b.der(T, 1, 0, 1, 0, 0);
        T.eat(e);
        int t = 0, x = 0, y = 0, z = 0;
        const bool found = b.core.find_lowest_time_derivative(T, 0, c.cnt, t, x, y, z);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(std::vector<int>({t, x, y, z}), std::vector<int>({c.t, c.x, c.y, c.z})) << c.name;
    }
    // The velocity field's own time derivatives are not those of rho.
    TPDE T;
    b.allocate(T);
    T.eat(b.der(T, 1, 1, 0, 0, 0));
    int t = 0, x = 0, y = 0, z = 0;
    EXPECT_FALSE(b.core.find_lowest_time_derivative(T, 0, 4, t, x, y, z));
}

// In one dimension only x orders are searched.
TEST(FindLowestTimeDerivative, OneDimensionSearchesXOnly) {
    Bench<D1Q3s> b(2, {});
    b.fields = {b.core.fun.rho};
    TPDE T;
    b.allocate(T);
    T.eat(b.der(T, 0, 1, 0, 1, 0));
    int t = 0, x = 0, y = 0, z = 0;
    EXPECT_FALSE(b.core.find_lowest_time_derivative(T, 0, 3, t, x, y, z));
}

// With f_t = a f_x: f_t + f_tx + f_x becomes (a + 1) f_x + a f_xx in two
// passes, each logged; a time derivative at or below time_order is an error
// that leaves the store as it was.
TEST(EliminateTimeOrder, ReplacesEverySpatialOrderOfTheTimeDerivative) {
    Bench<D1Q3s> b(2, {});
    b.fields = {b.core.fun.rho};
    GiNaC::symbol a("a");
    TPDE T, src;
    b.allocate(T);
    b.allocate(src);
    T.eat(b.der(T, 0, 1, 0, 0, 0) + b.der(T, 0, 1, 1, 0, 0) + b.der(T, 0, 0, 1, 0, 0));
    src.eat(a * b.der(src, 0, 0, 1, 0, 0));
    b.core.eliminate_all_spatial_orders_for_given_time_order(T, 0, 0, src);
    expect_linear(
        T, {{0, 0, 1, 0, 0, a + 1}, {0, 0, 2, 0, 0, a}, {0, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}},
        "T");
    const auto lines = b.dir.messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "    iter=0: lowest time derivative order: basindex=0 der=(1,0,0,0) "
                        "time_order=0");
    EXPECT_EQ(lines[1], "    iter=1: lowest time derivative order: basindex=0 der=(1,1,0,0) "
                        "time_order=0");

    TPDE U;
    b.allocate(U);
    U.eat(3 * b.der(U, 0, 1, 0, 0, 0));
    b.core.eliminate_all_spatial_orders_for_given_time_order(U, 0, 1, src);
    expect_linear(U, {{0, 1, 0, 0, 0, 3}}, "U");
    EXPECT_EQ(b.dir.messages().back(),
              "ERROR: lowest time derivative 1 is lower or equal than the time_order 1");
}

// With f_t = a f_x and f_tt = c f_xx: f_tt + f_tx becomes (a + c) f_xx.
TEST(SubsTimeDerivatives, PutsInEachLevelInTurn) {
    Bench<D1Q3s> b(2, {});
    b.fields = {b.core.fun.rho};
    GiNaC::symbol a("a"), c("c");
    TPDE T, row[2];
    for (TPDE* S : {&T, &row[0], &row[1]})
        b.allocate(*S);
    T.eat(b.der(T, 0, 2, 0, 0, 0) + b.der(T, 0, 1, 1, 0, 0));
    row[0].eat(a * b.der(T, 0, 0, 1, 0, 0));
    row[1].eat(c * b.der(T, 0, 0, 2, 0, 0));
    b.core.subs_time_derivatives_up_to_order(T, 0, row, 2);
    expect_linear(T, {{0, 0, 2, 0, 0, a + c}, {0, 2, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}}, "T");
    EXPECT_TRUE(b.dir.messages().empty());
}

// Row mu = a rho_x + b mu_x at order 2: mu_x := d/dx(row) gives
// a rho_x + a b rho_xx + b^2 mu_xx, then mu_xx := 0 (beyond the order);
// each change restarts the sweep, and each call takes one prefix number.
TEST(GaussElimination, DiagonalSweepAndItsLines) {
    Bench<D1Q3s> b(2, {});
    auto& f = b.core.fun;
    b.fields = {f.rho, f.mu[1]};
    GiNaC::symbol a("a"), c("b");
    TPDE rows[1];
    b.allocate(rows[0]);
    rows[0].eat(a * b.der(rows[0], 0, 0, 1, 0, 0) + c * b.der(rows[0], 1, 0, 1, 0, 0));
    b.core.gauss_eliminate_derivatives_on_diagonal(0, b.fields, rows, 1);
    expect_linear(
        rows[0],
        {{0, 0, 1, 0, 0, a}, {0, 0, 2, 0, 0, a * c}, {1, 0, 1, 0, 0, 0}, {1, 0, 2, 0, 0, 0}},
        "row 0");
    b.core.Q = 2; // one non-conserved row: nothing below or above row 0
    b.core.gauss_eliminate_derivatives_below_diagonal(0, b.fields, rows, 1);
    b.core.gauss_eliminate_derivatives_above_diagonal(0, b.fields, rows, 1);
    EXPECT_EQ(b.core.coef_prefix_counter, 3);
    const std::vector<std::string> expected = {
        "    Gaussian elimination: diagonal: row=0: loop_restart (0)",
        "        row=0 der=(0,1,0,0) order=1",
        "    Gaussian elimination: diagonal: row=0: loop_restart (1)",
        "        row=0 der=(0,2,0,0) order=2",
        "    Gaussian elimination: diagonal: row=0: loop_restart (2)",
        "    Gaussian elimination: below diagonal: row=0: eliminating from 1 to 0: loop_restart "
        "(0)",
        "    Gaussian elimination: above diagonal: row=0: loop_restart (0)",
    };
    EXPECT_EQ(b.dir.messages(), expected);
}

// Verbosity decides the step lines and the listings, never the progress lines
// of the elimination routines. D1Q3 advection-diffusion at order 2.
TEST(ComputeAll, VerbosityDecidesStepLinesAndListings) {
    struct Case {
        int verbose;
        bool step_lines, listings;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        Bench<D1Q3s> b(2, {});
        b.core.lbm.pde_type = ADE;
        b.core.verbose = c.verbose;
        testing::internal::CaptureStdout();
        b.core.compute_all();
        const std::string out = testing::internal::GetCapturedStdout();
        bool steps = false, compute = false, row = false, gauss = false, iter = false;
        for (const std::string& m : b.dir.messages()) {
            steps = steps || m.rfind("step ", 0) == 0;
            compute = compute || m == "compute ADE";
            row = row || m.rfind("    row=", 0) == 0;
            gauss = gauss || m.rfind("    Gaussian elimination: ", 0) == 0;
            iter = iter || m.rfind("    iter=", 0) == 0;
        }
        EXPECT_EQ(steps, c.step_lines) << "verbose " << c.verbose;
        EXPECT_EQ(compute, c.step_lines) << "verbose " << c.verbose;
        EXPECT_TRUE(row && gauss && iter) << "verbose " << c.verbose;
        for (const char* listing : {"Matrix W2 = ", "after full Gauss elimination",
                                    "matrix W=", "der[0][0].print():", " der[0][1] printing "})
            EXPECT_EQ(out.find(listing) != std::string::npos, c.listings)
                << "verbose " << c.verbose << ": " << listing;
        EXPECT_TRUE(std::filesystem::is_directory(b.dir.path + "/pde_00"));
        EXPECT_FALSE(std::filesystem::exists(b.dir.path + "/pde_01"));
    }
}
