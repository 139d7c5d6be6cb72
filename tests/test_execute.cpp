// Whole derivations through execute at reduced orders, read back from the
// written coefficient files and checked against the known equivalent
// equations: advection-diffusion with diffusivity cs^2 (1/o - 1/2) dl^2/dt,
// mass conservation, and the viscosity of the D2Q9 momentum equation; every
// coefficient, products of two derivatives among them, against an independent
// expansion (reference_expansion.h); the second-order terms, products
// included, derived by hand; and runs with mfco below order against those with
// mfco = order.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/execute.h"
#include "reference_expansion.h"
#include "store/problems.h"
#include "test_support.h"

namespace fs = std::filesystem;
using GiNaC::ex;

namespace {

// One working directory per test process; every derivation runs in it once.
struct Workspace : TempDir {
    std::set<std::string> done;
    Workspace() : TempDir("test_execute") {
        if (chdir(path.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << path;
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// The result directory of a run, derived on first use; mfco is order unless given.
template <class Scheme>
std::string derived(int pde_type, int order, bool do_subs = false, int mfco = -1) {
    Workspace& w = workspace();
    if (mfco < 0)
        mfco = order;
    const std::string dir =
        result_dir_name(pde_type, lattice_word<Scheme>::value, order, mfco, do_subs);
    if (w.done.insert(dir).second)
        execute<Scheme>(pde_type, order, mfco, do_subs);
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
// (numbers 0 to 3), with the scheme's symbols by name, and with one symbol for
// each of `names` (the coefficient symbols of a symbolic run).
template <class Scheme> struct Equation {
    Scheme s;
    ex rho, u, v, w;
    std::map<std::string, ex> table;
    TPDE T;
    Equation(const std::string& dir, int order, const std::vector<std::string>& names = {}) {
        rho = frho(s.t, s.x, s.y, s.z);
        u = fu(s.t, s.x, s.y, s.z);
        v = fv(s.t, s.x, s.y, s.z);
        w = fw(s.t, s.x, s.y, s.z);
        table = {{"rho", rho}, {"u", u},     {"v", v},   {"w", w},   {"o", s.omega}, {"cs", s.cs},
                 {"dl", s.dl}, {"dt", s.dt}, {"t", s.t}, {"x", s.x}, {"y", s.y},     {"z", s.z}};
        for (const std::string& n : names)
            table[n] = GiNaC::symbol(n);
        read(T, dir, order);
    }
    void read(TPDE& S, const std::string& dir, int order) {
        std::vector<ex> fields = {rho, u, v, w};
        S.allocate(fields, order, order, s.t, s.x, s.y, s.z);
        EXPECT_TRUE(fs::is_directory(dir)) << dir;
        S.load(dir.c_str(), table);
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

namespace {

// The linear part of the equivalent equations, known independently: around a
// constant state, one step maps a mode exp(z.x) of the moments m by
// B(z) = M diag(exp(-dl z.c_i)) Minv ((1 - o) I + o J), J the Jacobian of the
// equilibrium moments by the nc conserved moments W. The invariant subspace of
// B that tends to the conserved one, B R = R Lambda with R = J + O(z) and
// rows 0..nc-1 of R the identity, gives W(t + dt) = Lambda(z) W(t), hence
// d_t W = A(d) W with dt A(z) = log Lambda(z), to total order N in z.
// Returns A_a (nc x nc) by the spatial orders (x, y) of a, in the state
// (rho, u, v).
template <class Scheme>
std::map<std::pair<int, int>, GiNaC::matrix>
linear_equations(Scheme& s, int pde_type, int N, const ex& rho, const ex& u, const ex& v) {
    using GiNaC::matrix;
    s.allocate();
    const int Q = s.Q, nc = pde_type == NSE ? s.d + 1 : 1;
    matrix C;
    s.setC(C);
    // J(k, c) = d m_eq,k / d W_c: W = (rho) for ADE, (rho, rho u, rho v) for NSE.
    const GiNaC::symbol R("R"), U("U"), V("V");
    FUN state;
    state.rho = R;
    state.u = U;
    state.v = V;
    const GiNaC::exmap at = {{R, rho}, {U, u}, {V, v}};
    matrix J(Q, Q);
    for (int k = 0; k < Q; ++k) {
        const ex m = s.get_moments_eq(k, state);
        if (nc == 1) {
            J(k, 0) = m.diff(R);
            continue;
        }
        // d/d rho at fixed momenta, then d/d(rho u), d/d(rho v).
        const GiNaC::symbol* vel[2] = {&U, &V};
        ex by_rho = m.diff(R);
        for (int c = 1; c < nc; ++c) {
            by_rho -= *vel[c - 1] / R * m.diff(*vel[c - 1]);
            J(k, c) = (m.diff(*vel[c - 1]) / R).subs(at);
        }
        J(k, 0) = by_rho;
    }
    for (int k = 0; k < Q; ++k)
        J(k, 0) = J(k, 0).subs(at);
    matrix coll(Q, Q);
    for (int k = 0; k < Q; ++k)
        for (int c = 0; c < Q; ++c)
            coll(k, c) = (k == c ? 1 - s.omega : ex(0)) + s.omega * J(k, c);
    // B(z) = sum_n B_n, B_n homogeneous of degree n in z.
    const GiNaC::symbol zx("zx"), zy("zy");
    std::vector<matrix> B;
    for (int n = 0; n <= N; ++n) {
        matrix D(Q, Q);
        for (int i = 0; i < Q; ++i) {
            const ex w = -s.dl * (C(0, i) * zx + (s.d > 1 ? C(1, i) * zy : ex(0)));
            ex wn = 1; // w^n, also for w = 0
            for (int k = 0; k < n; ++k)
                wn = wn * w;
            D(i, i) = wn / GiNaC::factorial(n);
        }
        B.push_back(s.M.mul(D).mul(s.Minv).mul(coll));
    }
    // Order n: (B_0 - 1) R_n = sum_{j=1..n} (R_{n-j} Lambda_j - B_j R_{n-j}), with
    // Lambda_n = rows 0..nc-1 of sum_j B_j R_{n-j} and those rows of R_n zero.
    matrix K(Q, Q);
    for (int i = 0; i < Q; ++i)
        for (int j = 0; j < Q; ++j)
            K(i, j) = i < nc ? ex(i == j ? 1 : 0) : B[0](i, j) - (i == j ? 1 : 0);
    const matrix Kinv = K.inverse();
    auto rows = [nc](const matrix& m) {
        return GiNaC::ex_to<matrix>(GiNaC::sub_matrix(m, 0, nc, 0, nc));
    };
    std::vector<matrix> Rn{GiNaC::ex_to<matrix>(GiNaC::sub_matrix(J, 0, Q, 0, nc))};
    std::vector<matrix> Lambda{matrix(nc, nc)};
    for (int n = 1; n <= N; ++n) {
        matrix sum(Q, nc);
        for (int j = 1; j <= n; ++j)
            sum = sum.add(B[j].mul(Rn[n - j]));
        matrix L = rows(sum);
        for (unsigned i = 0; i < L.rows(); ++i)
            for (unsigned j = 0; j < L.cols(); ++j)
                L(i, j) = L(i, j).normal();
        Lambda.push_back(L);
        matrix rhs = sum.mul_scalar(-1);
        for (int j = 1; j <= n; ++j)
            rhs = rhs.add(Rn[n - j].mul(Lambda[j]));
        for (int i = 0; i < nc; ++i)
            for (int c = 0; c < nc; ++c)
                rhs(i, c) = 0;
        matrix r = Kinv.mul(rhs);
        for (unsigned i = 0; i < r.rows(); ++i)
            for (unsigned j = 0; j < r.cols(); ++j)
                r(i, j) = r(i, j).normal();
        Rn.push_back(r);
    }
    // log Lambda = sum_m (-1)^(m+1) X^m / m, X = Lambda - 1 = sum_{n>0} Lambda_n;
    // power[n] is the degree-n part of X^m.
    std::vector<matrix> log_part(N + 1, matrix(nc, nc)), power(Lambda);
    for (int m = 1; m <= N; ++m) {
        for (int n = m; n <= N; ++n)
            log_part[n] = log_part[n].add(power[n].mul_scalar(ex(m % 2 ? 1 : -1) / m));
        std::vector<matrix> next(N + 1, matrix(nc, nc));
        for (int n = m + 1; n <= N; ++n)
            for (int j = 1; j <= n - m; ++j)
                next[n] = next[n].add(power[n - j].mul(Lambda[j]));
        power = next;
    }
    std::map<std::pair<int, int>, matrix> A;
    for (int n = 1; n <= N; ++n)
        for (int a = 0; a <= n; ++a) {
            const int b = n - a;
            if (s.d == 1 && b > 0)
                continue;
            matrix Aa(nc, nc);
            for (int i = 0; i < nc; ++i)
                for (int c = 0; c < nc; ++c)
                    Aa(i, c) =
                        (log_part[n](i, c).expand().coeff(zx, a).coeff(zy, b) / s.dt).normal();
            A[{a, b}] = Aa;
        }
    return A;
}

// Equation i of a run, written with rho and the velocity fields, against the
// linear equations: in the state, its coefficient of d^a rho is
// -A_a(i, 0) - sum_j A_a(i, j) u_j and of d^a u_j is -A_a(i, j) rho, since
// W_j = rho u_j.
template <class Scheme>
void expect_linear_part(const std::string& dir, int pde_type, int order, int nc) {
    for (int i = 0; i < nc; ++i) {
        Equation<Scheme> E(dir + format_string("/pde_%02d", i), order);
        const ex vel[2] = {E.u, E.v};
        for (const auto& [a, A] : linear_equations(E.s, pde_type, order, E.rho, E.u, E.v)) {
            std::vector<ex> expected(nc);
            expected[0] = -A(i, 0);
            for (int j = 1; j < nc; ++j) {
                expected[0] -= A(i, j) * vel[j - 1];
                expected[j] = -A(i, j) * E.rho;
            }
            for (int f = 0; f < nc; ++f) {
                const ex got = E.T.data_r(f, 0, a.first, a.second, 0);
                EXPECT_TRUE(same(got, expected[f]))
                    << dir << " pde_" << i << ", d_x^" << a.first << " d_y^" << a.second
                    << " of field " << f << ": got " << got << ", expected " << expected[f];
            }
        }
    }
}

} // namespace

// With the velocity held constant the density equation is the scheme's
// dispersion relation at every spatial order up to the truncation.
TYPED_TEST(AdvectionDiffusion, DensityEquationIsTheDispersionRelation) {
    using S = typename TypeParam::S;
    expect_linear_part<S>(derived<S>(ADE, TypeParam::order), ADE, TypeParam::order, 1);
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

// Every linear coefficient of every equation, against the linearised scheme.
TYPED_TEST(NavierStokes, LinearPartIsTheLinearisedScheme) {
    using S = TypeParam;
    const int d = S().d;
    expect_linear_part<S>(derived<S>(NSE, 2), NSE, 2, d + 1);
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

// --- product coefficients and the product order mfco -------------------------------

namespace {

using reference::Atom;
using reference::Monomial;

// Every derivative of the four fields rho, u, v, w (numbers 0 to 3) of total
// order 1 to N, in all four coordinates.
std::vector<Atom> derivatives_to(int N) {
    std::vector<Atom> all;
    for (int q = 0; q < 4; ++q)
        for (int n = 1; n <= N; ++n)
            for (int t = 0; t <= n; ++t)
                for (int x = 0; x <= n - t; ++x)
                    for (int y = 0; y <= n - t - x; ++y)
                        all.push_back({q, t, x, y, n - t - x - y});
    return all;
}

std::string name_of(const Atom& a) {
    static const char* field[4] = {"rho", "u", "v", "w"};
    std::string s = field[a.q];
    if (a.order() > 0)
        s += "_" + std::string(size_t(a.t), 't') + std::string(size_t(a.x), 'x') +
             std::string(size_t(a.y), 'y') + std::string(size_t(a.z), 'z');
    return s;
}

std::string name_of(const Monomial& m) {
    std::string s = m.empty() ? "1" : "";
    for (const Atom& a : m)
        s += (s.empty() ? "" : " * ") + name_of(a);
    return s;
}

ex linear_of(TPDE& T, const Atom& a) {
    return T.data_r(a.q, a.t, a.x, a.y, a.z);
}

// The coefficient of the product a b, in either order of the two.
ex product_of(TPDE& T, const Atom& a, const Atom& b) {
    const long i = T.ind(a.q, a.t, a.x, a.y, a.z), j = T.ind(b.q, b.t, b.x, b.y, b.z);
    const TPDE::product_map& m = T.products[T.buf()];
    const auto it = m.find(T.pair_key(i, j));
    return it == m.end() ? ex(0) : it->second;
}

// The coefficient files of an equation directory by name: whether the file is
// a product's (coef_A__X__B) and the total order of its derivative(s), read
// from the name (one letter t, x, y or z per order after the last "_").
struct CoefFile {
    bool product;
    int order;
};

std::map<std::string, CoefFile> coefficient_files(const std::string& eq_dir) {
    std::map<std::string, CoefFile> files;
    auto code_length = [](const std::string& part) {
        return int(part.size() - part.rfind('_') - 1);
    };
    for (const auto& e : fs::directory_iterator(eq_dir)) {
        const std::string name = e.path().filename().string();
        if (name == "coef_1")
            continue;
        const size_t X = name.find("__X__");
        if (X == std::string::npos)
            files[name] = {false, code_length(name)};
        else
            files[name] = {true, code_length(name.substr(0, X)) + code_length(name.substr(X + 5))};
    }
    return files;
}

int conserved_count(int pde_type, int d) {
    return pde_type == NSE ? d + 1 : 1;
}

// Every coefficient of the equations of a run against the reference expansion
// (tests/reference_expansion.h), derived anew from the scheme: the part
// without derivatives, every linear coefficient, every product of combined
// order up to mfco, and no product above; and the equation directory holds
// one product file per non-zero product. Returns the number of non-zero
// products checked.
template <class Scheme>
size_t expect_reference(const std::string& dir, int pde_type, int order, int mfco = -1) {
    if (mfco < 0)
        mfco = order;
    Equation<Scheme> E(dir + "/pde_00", order);
    const reference::Expansion<Scheme> R(E.s, pde_type, order);
    const std::vector<Atom> all = derivatives_to(order);
    size_t checked = 0;
    for (int i = 0; i < conserved_count(pde_type, E.s.d); ++i) {
        const std::string eq = dir + format_string("/pde_%02d", i);
        TPDE other;
        if (i > 0)
            E.read(other, eq, order);
        TPDE& T = i == 0 ? E.T : other;
        std::map<Monomial, ex> expected = R.equation(i, E.rho, E.u, E.v, E.w);
        // The reference value of m, once; 0 above mfco.
        auto take = [&](Monomial m) {
            std::sort(m.begin(), m.end());
            const auto it = expected.find(m);
            if (it == expected.end())
                return ex(0);
            const ex v = it->second;
            expected.erase(it);
            return m.size() == 2 && reference::grade(m) > mfco ? ex(0) : v;
        };
        auto expect = [&](const ex& got, const Monomial& m) {
            const ex want = take(m);
            EXPECT_TRUE(same(got, want))
                << eq << ", " << name_of(m) << ": got " << got << ", expected " << want;
            return !want.is_zero();
        };
        expect(T.abs_term, {});
        for (const Atom& a : all)
            expect(linear_of(T, a), {a});
        size_t products = 0;
        for (size_t a = 0; a < all.size(); ++a)
            for (size_t b = a; b < all.size(); ++b)
                if (all[a].order() + all[b].order() <= order &&
                    expect(product_of(T, all[a], all[b]), {all[a], all[b]}))
                    ++products;
        for (const auto& [m, v] : expected)
            EXPECT_TRUE(v.is_zero()) << eq << ": the reference has " << name_of(m) << " = " << v;
        size_t files = 0;
        for (const auto& [name, f] : coefficient_files(eq))
            files += f.product;
        EXPECT_EQ(files, products) << eq << ": product files";
        checked += products;
    }
    return checked;
}

} // namespace

// Every coefficient, products among them, against the reference expansion.
TYPED_TEST(AdvectionDiffusion, EveryCoefficientMatchesTheReferenceExpansion) {
    using S = typename TypeParam::S;
    EXPECT_GT(expect_reference<S>(derived<S>(ADE, TypeParam::order), ADE, TypeParam::order), 0u);
}

template <class Scheme, int Order> struct NseRun {
    using S = Scheme;
    static constexpr int order = Order;
};
template <class Run> class NavierStokesRun : public ::testing::Test {};
using NseRuns = ::testing::Types<NseRun<D1Q3_SRT<D1Q3_M1>, 2>, NseRun<D1Q3_SRT<D1Q3_M1>, 3>,
                                 NseRun<D2Q9_SRT<D2Q9_M1>, 2>, NseRun<D2Q9_SRT<D2Q9_M1>, 3>>;
TYPED_TEST_SUITE(NavierStokesRun, NseRuns);

TYPED_TEST(NavierStokesRun, EveryCoefficientMatchesTheReferenceExpansion) {
    using S = typename TypeParam::S;
    EXPECT_GT(expect_reference<S>(derived<S>(NSE, TypeParam::order), NSE, TypeParam::order), 0u);
}

// --- second-order equations by hand ---------------------------------------------------
//
// With D_i = dt d_t + dl c_i d_x and f = f_eq - tau D f_eq + O(2), tau = 1/o, the
// conserved moments of the scheme obey, with h = tau - 1/2,
//   sum_i M(c, i) [D_i f_eq,i - h D_i^2 f_eq,i] = O(3);
// d_t^2 of the conserved fields is put in from the first-order (Euler) equations.

namespace {

enum { RHO = 0, U = 1, V = 2 };

// The derivative of field q by the letters of code, e.g. D(U, "tx") = d_t d_x u.
Atom D(int q, const char* code) {
    Atom a{q, 0, 0, 0, 0};
    for (const char* c = code; *c; ++c)
        a = a.raised(*c == 't' ? 0 : *c == 'x' ? 1 : *c == 'y' ? 2 : 3);
    return a;
}

struct Term {
    Monomial m; // one derivative (a linear coefficient) or two (a product)
    ex expected;
};

void expect_terms(TPDE& T, const std::vector<Term>& table, const std::string& eq) {
    for (const Term& c : table) {
        const ex got = c.m.size() == 1 ? linear_of(T, c.m[0]) : product_of(T, c.m[0], c.m[1]);
        EXPECT_TRUE(same(got, c.expected))
            << eq << ", " << name_of(c.m) << ": got " << got << ", expected " << c.expected;
    }
}

} // namespace

// D1Q3 advection-diffusion, velocity u(t, x) given:
//   d_t rho + (dl/dt) d_x(rho u)
//     = h (dl^2/dt) d_x(cs^2 d_x rho + rho u d_x u) + h dl d_x(rho d_t u).
// Its terms of combined order 2 are the same at order 3: no step of the
// derivation lowers the total order of a term.
TEST(AdvectionDiffusionD1Q3, SecondOrderTermsByHand) {
    using S = D1Q3_SRT<D1Q3_M1>;
    for (int order : {2, 3}) {
        const std::string dir = derived<S>(ADE, order);
        Equation<S> E(dir + "/pde_00", order);
        const ex dl = E.s.dl, dt = E.s.dt, cs = E.s.cs, rho = E.rho, u = E.u;
        const ex h = 1 / ex(E.s.omega) - ex(1) / 2;
        const ex K = h * dl * dl / dt;
        expect_terms(E.T,
                     {{{D(RHO, "x"), D(U, "t")}, -h * dl},
                      {{D(RHO, "x"), D(U, "x")}, -K * u},
                      {{D(U, "x"), D(U, "x")}, -K * rho},
                      {{D(RHO, "x"), D(RHO, "x")}, 0},
                      {{D(U, "t"), D(U, "x")}, 0},
                      {{D(U, "t"), D(U, "t")}, 0},
                      {{D(RHO, "t"), D(U, "x")}, 0},
                      {{D(U, "tx")}, -h * rho * dl},
                      {{D(U, "xx")}, -K * rho * u},
                      {{D(RHO, "xx")}, -K * cs * cs},
                      {{D(U, "tt")}, 0},
                      {{D(U, "t")}, 0}},
                     dir);
    }
}

// D1Q3 Navier-Stokes, K = h dl^2/dt: no second-order term in the density
// equation, and in the momentum equation (c^3 = c on the lattice)
//   d_t(rho u) + (dl/dt) d_x(rho u^2 + cs^2 rho)
//     = K d_x[u (1 - u^2 - 3 cs^2) d_x rho + rho (1 - 3 u^2 - cs^2) d_x u].
TEST(NavierStokesD1Q3, SecondOrderTermsByHand) {
    using S = D1Q3_SRT<D1Q3_M1>;
    for (int order : {2, 3}) {
        const std::string dir = derived<S>(NSE, order);
        Equation<S> E(dir + "/pde_00", order);
        TPDE M;
        E.read(M, dir + "/pde_01", order);
        const ex dl = E.s.dl, dt = E.s.dt, cs = E.s.cs, rho = E.rho, u = E.u;
        const ex K = (1 / ex(E.s.omega) - ex(1) / 2) * dl * dl / dt;
        expect_terms(E.T,
                     {{{D(RHO, "x"), D(U, "x")}, 0},
                      {{D(U, "x"), D(U, "x")}, 0},
                      {{D(RHO, "x"), D(RHO, "x")}, 0},
                      {{D(RHO, "xx")}, 0},
                      {{D(U, "xx")}, 0}},
                     dir + "/pde_00");
        expect_terms(M,
                     {{{D(RHO, "x"), D(U, "x")}, -2 * K * (1 - 3 * u * u - 2 * cs * cs)},
                      {{D(U, "x"), D(U, "x")}, 6 * K * rho * u},
                      {{D(RHO, "x"), D(RHO, "x")}, 0},
                      {{D(RHO, "xx")}, -K * u * (1 - u * u - 3 * cs * cs)},
                      {{D(U, "xx")}, -K * rho * (1 - 3 * u * u - cs * cs)},
                      {{D(RHO, "x")}, (u * u + cs * cs) * dl / dt},
                      {{D(U, "x")}, 2 * rho * u * dl / dt}},
                     dir + "/pde_01");
    }
}

// D2Q5 advection-diffusion, (u, v) given; the lattice has no cx cy moment:
//   d_t rho + (dl/dt) div(rho u) = h dl div(rho d_t u) + K [cs^2 lap rho
//     + d_x(rho u d_x u - u d_y(rho v)) + d_y(rho v d_y v - v d_x(rho u))].
TEST(AdvectionDiffusionD2Q5, SecondOrderTermsByHand) {
    using S = D2Q5_SRT<D2Q5_M1>;
    for (int order : {2, 3}) {
        const std::string dir = derived<S>(ADE, order);
        Equation<S> E(dir + "/pde_00", order);
        const ex dl = E.s.dl, dt = E.s.dt, cs = E.s.cs, rho = E.rho, u = E.u, v = E.v;
        const ex h = 1 / ex(E.s.omega) - ex(1) / 2;
        const ex K = h * dl * dl / dt;
        expect_terms(E.T,
                     {{{D(RHO, "x"), D(U, "t")}, -h * dl},   {{D(RHO, "y"), D(V, "t")}, -h * dl},
                      {{D(RHO, "x"), D(V, "t")}, 0},         {{D(RHO, "x"), D(U, "x")}, -K * u},
                      {{D(U, "x"), D(U, "x")}, -K * rho},    {{D(RHO, "y"), D(V, "y")}, -K * v},
                      {{D(V, "y"), D(V, "y")}, -K * rho},    {{D(RHO, "y"), D(U, "x")}, 2 * K * v},
                      {{D(RHO, "x"), D(V, "y")}, 2 * K * u}, {{D(U, "x"), D(V, "y")}, 2 * K * rho},
                      {{D(RHO, "y"), D(V, "x")}, K * u},     {{D(RHO, "x"), D(U, "y")}, K * v},
                      {{D(U, "y"), D(V, "x")}, 0},           {{D(RHO, "x"), D(RHO, "y")}, 0},
                      {{D(U, "y"), D(U, "y")}, 0},           {{D(U, "x"), D(U, "y")}, 0},
                      {{D(RHO, "xy")}, 2 * K * u * v},       {{D(RHO, "xx")}, -K * cs * cs},
                      {{D(U, "xx")}, -K * rho * u},          {{D(U, "xy")}, K * rho * v},
                      {{D(V, "xy")}, K * rho * u},           {{D(U, "yy")}, 0},
                      {{D(U, "tx")}, -h * dl * rho},         {{D(V, "ty")}, -h * dl * rho}},
                     dir);
    }
}

// --- the product order mfco -------------------------------------------------------------
//
// Every step of the derivation keeps or raises the total order of a term:
// differentiation raises it, a product adds the orders of its factors, the
// coefficients (fields, symbols) carry no order, a derivative is only ever
// replaced by an expression whose terms are of its own order or more (a
// derivative of a row or of a time-derivative level, which has no term without
// derivatives), and a non-conserved field inside a coefficient by its row,
// whose terms are of order 0 or more. So the terms of total order <= n of every
// store are made from terms of total order <= n alone, and a run with
// mfco < order must agree with the run with mfco = order in every linear
// coefficient and in every product of combined order <= mfco, and hold no
// product above mfco.

namespace {

template <class Scheme> void expect_graded_truncation(int pde_type, int order, int mfco) {
    const std::string full = derived<Scheme>(pde_type, order);
    const std::string cut = derived<Scheme>(pde_type, order, false, mfco);
    ASSERT_NE(cut, full);
    Equation<Scheme> E(full + "/pde_00", order);
    const std::vector<Atom> all = derivatives_to(order);
    size_t kept = 0, dropped = 0;
    for (int i = 0; i < conserved_count(pde_type, E.s.d); ++i) {
        const std::string name = format_string("/pde_%02d", i);
        // The files: those of the full run but the products above mfco.
        const auto full_files = coefficient_files(full + name);
        const auto cut_files = coefficient_files(cut + name);
        for (const auto& [file, f] : full_files) {
            const bool kept_file = !f.product || f.order <= mfco;
            EXPECT_EQ(cut_files.count(file), kept_file ? 1u : 0u)
                << cut << name << "/" << file
                << (kept_file ? " is missing" : ": a product above mfco is there");
        }
        for (const auto& [file, f] : cut_files) {
            EXPECT_EQ(full_files.count(file), 1u)
                << cut << name << "/" << file << " is not in " << full << name;
            EXPECT_FALSE(f.product && f.order > mfco)
                << cut << name << "/" << file << ": a product above mfco";
        }
        // The values.
        TPDE F, C;
        E.read(F, full + name, order);
        E.read(C, cut + name, order);
        EXPECT_TRUE(same(C.abs_term, F.abs_term)) << cut << name;
        for (const Atom& a : all)
            EXPECT_TRUE(same(linear_of(C, a), linear_of(F, a)))
                << cut << name << ", " << name_of(Monomial{a}) << ": " << linear_of(C, a)
                << " against " << linear_of(F, a);
        for (size_t a = 0; a < all.size(); ++a)
            for (size_t b = a; b < all.size(); ++b) {
                const int n = all[a].order() + all[b].order();
                if (n > order)
                    continue;
                const ex c = product_of(C, all[a], all[b]), f = product_of(F, all[a], all[b]);
                const std::string what = cut + name + ", " + name_of(Monomial{all[a], all[b]});
                if (n <= mfco) {
                    EXPECT_TRUE(same(c, f)) << what << ": " << c << " against " << f;
                    kept += !f.is_zero();
                } else {
                    EXPECT_TRUE(c.is_zero()) << what << ": " << c;
                    dropped += !f.is_zero();
                }
            }
    }
    // Both sides of the cut are there to compare.
    if (mfco >= 2) {
        EXPECT_GT(kept, 0u) << cut;
    }
    EXPECT_GT(dropped, 0u) << cut;
    // The run says what it was given.
    const auto logs = log_files(cut);
    ASSERT_EQ(logs.size(), 1u) << cut;
    const auto lines = lines_of(logs[0]);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(format_string("order=%d mfco=%d ", order, mfco)),
              std::string::npos)
        << lines.front();
}

} // namespace

TEST(ProductOrder, D1Q3AdvectionDiffusionOrder3) {
    using S = D1Q3_SRT<D1Q3_M1>;
    for (int mfco : {1, 2}) {
        expect_graded_truncation<S>(ADE, 3, mfco);
        expect_reference<S>(derived<S>(ADE, 3, false, mfco), ADE, 3, mfco);
    }
}

// The one order-4 derivation of the tests (and its mfco 2 twin, fast): the
// products of combined order 3 and 4 against the reference, and the cut.
TEST(ProductOrder, D1Q3AdvectionDiffusionOrder4) {
    using S = D1Q3_SRT<D1Q3_M1>;
    EXPECT_GT(expect_reference<S>(derived<S>(ADE, 4), ADE, 4), 0u);
    expect_graded_truncation<S>(ADE, 4, 2);
    expect_reference<S>(derived<S>(ADE, 4, false, 2), ADE, 4, 2);
}

TEST(ProductOrder, D1Q3NavierStokesOrder3) {
    using S = D1Q3_SRT<D1Q3_M1>;
    expect_graded_truncation<S>(NSE, 3, 2);
    expect_reference<S>(derived<S>(NSE, 3, false, 2), NSE, 3, 2);
}

TEST(ProductOrder, D2Q5AdvectionDiffusionOrder3) {
    using S = D2Q5_SRT<D2Q5_M1>;
    expect_graded_truncation<S>(ADE, 3, 2);
}

TEST(ProductOrder, D2Q9NavierStokesOrder3) {
    using S = D2Q9_SRT<D2Q9_M1>;
    expect_graded_truncation<S>(NSE, 3, 2);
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

// With order and mfco apart, the name and the start line each say which is
// which: order first. Literal text, so that no helper can swap them unseen.
TEST(ResultDirectory, NameAndStartLineGiveOrderBeforeMfco) {
    using S = D1Q3_SRT<D1Q3_M1>;
    derived<S>(ADE, 2, false, 1);
    const std::string dir = "output_ade_d1q3_srt_M1_2_1";
    ASSERT_TRUE(fs::is_directory(dir + "/pde_00"));
    const auto logs = log_files(dir);
    ASSERT_EQ(logs.size(), 1u);
    const auto lines = lines_of(logs[0]);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(message(lines.front()),
              format_string("VARNO: d=1 q=3 order=2 mfco=1 model=d1q3_srt M=M1 pde_type=ADE "
                            "do_subs=no pid=%d",
                            int(getpid())));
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

    // The further lists come from the Gaussian sweeps: one prefix c<k>_ per
    // list, numbered from 0 within it, k growing from list to list.
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> definitions;
    int last_prefix = -1;
    for (int n = 0; fs::exists(dir + format_string("/subs/subs_list_%d", n)); ++n) {
        const auto list = lines_of(dir + format_string("/subs/subs_list_%d", n));
        int prefix = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            const size_t eq = list[i].find("==");
            ASSERT_NE(eq, std::string::npos) << list[i];
            names.push_back(list[i].substr(0, eq));
            definitions.emplace_back(names.back(), list[i].substr(eq + 2));
            if (n == 0)
                continue;
            if (i == 0) {
                ASSERT_EQ(std::sscanf(list[i].c_str(), "c%d_", &prefix), 1) << list[i];
            }
            EXPECT_EQ(names.back(), format_string("c%d_%zu", prefix, i)) << "subs_list_" << n;
        }
        if (n > 0) {
            EXPECT_GT(prefix, last_prefix) << "subs_list_" << n;
            last_prefix = prefix;
        }
    }
    EXPECT_GT(last_prefix, -1);

    // Put back, the coefficient symbols give the equation of the plain run.
    Equation<S> E(dir + "/pde_00_subs", 2, names);
    GiNaC::parser reader(E.table, true);
    GiNaC::exmap definition;
    for (const auto& [name, text] : definitions)
        definition[E.table[name]] = reader(text);
    ex symbolic = E.T.raw();
    for (int pass = 0; pass < 100; ++pass) {
        const ex next = symbolic.subs(definition);
        if (next.is_equal(symbolic))
            break;
        symbolic = next;
    }
    TPDE plain;
    E.read(plain, derived<S>(ADE, 2) + "/pde_00", 2);
    EXPECT_TRUE(same(symbolic, plain.raw())) << symbolic << " against " << plain.raw();
    const auto logs = log_files(dir);
    ASSERT_EQ(logs.size(), 1u);
    const auto lines = lines_of(logs[0]);
    EXPECT_NE(lines.front().find("pde_type=ADE do_subs=yes pid="), std::string::npos);
}

// --- results that are whole or reported ------------------------------------------

namespace {

// Every file below dir, by path relative to it.
std::set<std::string> tree(const std::string& dir) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory())
            files.insert(fs::relative(e.path(), dir).string());
    return files;
}

bool is_log(const std::string& name) {
    return name.rfind("log_", 0) == 0;
}

// Every coefficient file of dir holds the value of the same file of
// reference, and every fragment is whole; the number of coefficient files.
template <class Scheme>
size_t expect_whole_and_same(const std::string& dir, const std::string& reference) {
    Equation<Scheme> names(reference + "/pde_00", 2);
    GiNaC::parser reader(names.table);
    size_t coefficients = 0;
    for (const std::string& f : tree(dir)) {
        SCOPED_TRACE(f);
        EXPECT_NE(fs::path(f).filename().string()[0], '.') << "a temporary file is left";
        if (is_log(f))
            continue;
        const std::string text = read_file(dir + "/" + f), whole = read_file(reference + "/" + f);
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(whole.empty()) << "a file the reference does not have";
        if (text.empty() || whole.empty())
            continue;
        if (f.rfind("pde_", 0) == 0) {
            ++coefficients;
            EXPECT_EQ(text.back(), '\n');
            EXPECT_TRUE(same(reader(text), reader(whole))) << text << " against " << whole;
        } else {
            EXPECT_EQ(text.find("\\begin{flushleft}"), 0u);
            EXPECT_EQ(text.find("\\begin{flushleft}", 1), std::string::npos);
            EXPECT_EQ(text.find("\\end{flushleft}\n"), text.size() - 16);
        }
    }
    return coefficients;
}

size_t count_coefficient_files(const std::string& dir) {
    size_t n = 0;
    for (const std::string& f : tree(dir))
        n += f.rfind("pde_", 0) == 0 ? 1 : 0;
    return n;
}

// One derivation in a child process, its standard output dropped; exit
// status 1 when it met any problem.
template <class Scheme>
ChildResult execute_in_child(int pde_type, int order, long file_size_limit = -1) {
    return run_in_child(
        [=] {
            std::freopen("/dev/null", "w", stdout);
            execute<Scheme>(pde_type, order, order, false);
            return problems::total() > 0 ? 1 : 0;
        },
        file_size_limit);
}

} // namespace

// A result directory that cannot be made is named once with the reason, and
// that derivation is not run; one whose equation directory is blocked still
// writes the rest, and its log holds the problem before "Finished".
TEST(ResultFiles, BlockedPathsAreReportedAndLogged) {
    using S = D1Q3_SRT<D1Q3_M1>;
    RunHere here;
    const std::string dir = result_dir_name(ADE, "d1q3", 2, 2, false);
    std::ofstream(dir) << "a file where the result belongs\n";
    const ChildResult blocked = execute_in_child<S>(ADE, 2);
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err, "test_execute: " + dir + ": Not a directory\n");
    EXPECT_EQ(read_file(dir), "a file where the result belongs\n");

    fs::remove(dir);
    fs::create_directories(dir + "/spatial_EPDE_raw");
    std::ofstream(dir + "/pde_00") << "a file where the equation belongs\n";
    const ChildResult partly = execute_in_child<S>(ADE, 2);
    EXPECT_EQ(partly.status, 1);
    EXPECT_EQ(partly.err, "test_execute: " + dir + "/pde_00: Not a directory\n");
    EXPECT_TRUE(fs::is_regular_file(dir + "/spatial_EPDE_raw/pde_00.tex"));
    const auto logs = log_files(dir);
    ASSERT_EQ(logs.size(), 1u);
    const auto lines = lines_of(logs[0]);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(message(lines[lines.size() - 2]), dir + "/pde_00: Not a directory");
    EXPECT_EQ(message(lines.back()), "Finished");
}

// On a full disk every write that fails is reported and fails the run, and no
// file is left empty or cut short: each one there is whole.
TEST(ResultFiles, FullDiskLeavesOnlyWholeFiles) {
    using S = D2Q9_SRT<D2Q9_M1>;
    const std::string reference = fs::absolute(derived<S>(NSE, 2)).string();
    RunHere here;
    const ChildResult r = execute_in_child<S>(NSE, 2, 60);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": File too large\n"), std::string::npos) << r.err;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("test_execute: output_nse_d2q9_srt_M1_2_2/", 0), 0u) << line;

    // What was written is whole and holds what a run without the limit holds.
    const std::string dir = result_dir_name(NSE, "d2q9", 2, 2, false);
    const size_t kept = expect_whole_and_same<S>(dir, reference);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, count_coefficient_files(reference));
}

// Two derivations started at once into one result directory leave every file
// whole, and an earlier result's coefficient that neither writes is gone.
TEST(ResultFiles, TwoRunsAtOnceLeaveOneWholeResult) {
    using S = D2Q9_SRT<D2Q9_M1>;
    const std::string reference = fs::absolute(derived<S>(NSE, 2)).string();
    RunHere here;
    const std::string dir = result_dir_name(NSE, "d2q9", 2, 2, false);
    fs::create_directories(dir + "/pde_00");
    std::ofstream(dir + "/pde_00/coef_frho(t,x,y,z)_z") << "999*rho\n";

    std::vector<pid_t> runs;
    for (int k = 0; k < 2; ++k) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            execute<S>(NSE, 2, 2, false);
            _exit(problems::total() > 0 ? 1 : 0);
        }
        runs.push_back(pid);
    }
    for (pid_t pid : runs) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(log_files(dir).size(), 2u);
    EXPECT_EQ(expect_whole_and_same<S>(dir, reference), count_coefficient_files(reference));
}
