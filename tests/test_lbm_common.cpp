// The scheme classes: symbols, lattices, allocation, moments, relaxation.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <ginac/ginac.h>
#include <gtest/gtest.h>

#include "models/lbm_common.h"

namespace {

using Rows = std::vector<std::vector<GiNaC::ex>>;

std::string latex(const GiNaC::ex& e) {
    std::ostringstream os;
    os << GiNaC::latex << e;
    return os.str();
}

// Compares a matrix with expected rows entry by entry, naming the first misfit.
testing::AssertionResult matrix_is(const GiNaC::matrix& m, const Rows& rows) {
    // rows needs at least one row, since rows[0] supplies the expected width. The later rows must
    // be as long as the first, because their own length is not looked at.
    if (m.rows() != rows.size() || m.cols() != rows[0].size())
        return testing::AssertionFailure() << "size " << m.rows() << "x" << m.cols()
                                           << ", expected " << rows.size() << "x" << rows[0].size();
    // Entries are compared by expanding the difference, so a(b + c) and ab + ac count as equal
    // although is_equal would tell them apart.
    for (unsigned r = 0; r < m.rows(); r++)
        for (unsigned c = 0; c < m.cols(); c++)
            if (!(m(r, c) - rows[r][c]).expand().is_zero())
                return testing::AssertionFailure() << "(" << r << "," << c << ") = " << m(r, c)
                                                   << ", expected " << rows[r][c] << " in " << m;
    return testing::AssertionSuccess();
}

// Turns a computed matrix into expected rows, so that two matrices can be compared through
// matrix_is.
Rows rows_of(const GiNaC::matrix& m) {
    Rows rows(m.rows(), std::vector<GiNaC::ex>(m.cols()));
    for (unsigned r = 0; r < m.rows(); r++)
        for (unsigned c = 0; c < m.cols(); c++)
            rows[r][c] = m(r, c);
    return rows;
}

// The n x n matrix with value(i) at (i, i) and 0 elsewhere.
template <class Value> Rows diagonal(int n, Value value) {
    // Starts from zeros and asks value only for the diagonal. With n = 3 and a value that is 1 for
    // i = 1 and 0 otherwise, the result is the projector E[1] of D1Q3.
    Rows rows(n, std::vector<GiNaC::ex>(n, 0));
    for (int i = 0; i < n; i++)
        rows[i][i] = value(i);
    return rows;
}

// A scheme with the fields of its own symbols, all 27 moment fields included.
template <class Scheme> struct Owner {
    // The scheme comes first because the constructor builds the fields from its symbols. Fields
    // made from another scheme's symbols would print the same but compare unequal.
    Scheme lbm;
    FUN fun;
    Owner() {
        fun.rho = frho(lbm.t, lbm.x, lbm.y, lbm.z);
        fun.u = fu(lbm.t, lbm.x, lbm.y, lbm.z);
        fun.v = fv(lbm.t, lbm.x, lbm.y, lbm.z);
        fun.w = fw(lbm.t, lbm.x, lbm.y, lbm.z);
        for (int k = 0; k < moment_field_count; k++)
            fun.mu.push_back(moment_field(k, lbm.t, lbm.x, lbm.y, lbm.z));
    }
};

// --- construction --------------------------------------------------------------

TEST(LBM, DimensionFollowsQ) {
    // The class is the same in each case and only the constructor argument changes, so d depends
    // on Q and not on the moment set given as template argument.
    const struct { int Q, d; } cases[] = {{3, 1}, {5, 2}, {9, 2}, {27, 3}, {7, 3}};
    for (const auto& c : cases) {
        LBM<D1Q3_M1> lbm(c.Q);
        EXPECT_EQ(lbm.Q, c.Q);
        EXPECT_EQ(lbm.d, c.d) << "Q = " << c.Q;
    }
}

TEST(LBM, StartsWithDefaultMatricesAndNavierStokes) {
    LBM<D2Q9_M1> lbm(9);
    EXPECT_EQ(lbm.pde_type, NSE);
    EXPECT_FALSE(lbm.allocated);
    // A default GiNaC matrix is 1 x 1 with a zero, which is what {{0}} describes. Pointers avoid
    // copying the matrices.
    for (const GiNaC::matrix* m : {&lbm.M, &lbm.Minv, &lbm.I, &lbm.E[0], &lbm.E[26]})
        EXPECT_TRUE(matrix_is(*m, {{0}}));
}

TEST(LBM, SymbolsCarryTheirNamesAndLatexNames) {
    D1Q3_SRT<D1Q3_M1> lbm;
    const struct {
        const GiNaC::symbol& s;
        const char* name;
        const char* latex_name;
    } cases[] = {
        {lbm.omega, "o", "\\omega"}, {lbm.cs, "cs", "c_s"},  {lbm.x, "x", "\\x"},
        {lbm.y, "y", "\\y"},         {lbm.z, "z", "\\z"},    {lbm.t, "t", "t"},
        {lbm.dl, "dl", "\\dl"},      {lbm.dt, "dt", "\\dt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.s.get_name(), c.name);
        EXPECT_EQ(latex(c.s), c.latex_name);
    }
    // All 27 rates are named, though Q is 3.
    for (int k = 1; k <= 27; k++) {
        // The names count from 1 and the array from 0: omega_k[0] is o_1 and omega_k[26] is o_27.
        EXPECT_EQ(lbm.omega_k[k - 1].get_name(), "o_" + std::to_string(k));
        EXPECT_EQ(latex(lbm.omega_k[k - 1]), "\\omega_{" + std::to_string(k) + "}");
    }
    EXPECT_EQ(latex(frho(lbm.t, lbm.x, lbm.y, lbm.z)), "\\rho(t,\\x,\\y,\\z)");
}

TEST(LBM, SymbolsBelongToTheirScheme) {
    // Two schemes of the same type still own different symbols, so expressions of one cannot be
    // mixed with those of the other and be expected to cancel.
    D2Q9_SRT<D2Q9_M1> a, b;
    EXPECT_FALSE(a.x.is_equal(b.x));
    EXPECT_FALSE(a.omega.is_equal(b.omega));
    EXPECT_FALSE(frho(a.t, a.x, a.y, a.z).is_equal(frho(b.t, b.x, b.y, b.z)));
    // A field of a's symbols does not depend on b's.
    EXPECT_TRUE(fu(a.t, a.x, a.y, a.z).diff(b.x).is_zero());
}

// --- what every scheme shares ----------------------------------------------------

template <class Scheme> struct Lattice;
// The primary template is only declared, so adding a scheme to the typed tests without a
// specialisation here fails to compile. Each column of C is one velocity and each row one
// direction.
template <> struct Lattice<D1Q3_SRT<D1Q3_M1>> {
    using MS = D1Q3_M1;
    static constexpr int Q = 3, d = 1;
    static Rows C() { return {{0, 1, -1}}; }
};
template <> struct Lattice<D2Q5_SRT<D2Q5_M1>> {
    using MS = D2Q5_M1;
    static constexpr int Q = 5, d = 2;
    static Rows C() { return {{0, 1, 0, -1, 0}, {0, 0, 1, 0, -1}}; }
};
// The order is rest, the four axis directions, then the diagonals: column 5 is (1,1), 6 is (-1,1),
// 7 is (-1,-1) and 8 is (1,-1). The rows of Minv tested further down follow this order.
template <> struct Lattice<D2Q9_SRT<D2Q9_M1>> {
    using MS = D2Q9_M1;
    static constexpr int Q = 9, d = 2;
    static Rows C() { return {{0, 1, 0, -1, 0, 1, -1, -1, 1}, {0, 0, 1, 0, -1, 1, 1, -1, -1}}; }
};

// The fixture is empty; it only carries the type, so each typed test below runs once per scheme in
// Schemes.
template <class Scheme> class EveryScheme : public testing::Test {};
using Schemes = testing::Types<D1Q3_SRT<D1Q3_M1>, D2Q5_SRT<D2Q5_M1>, D2Q9_SRT<D2Q9_M1>>;
TYPED_TEST_SUITE(EveryScheme, Schemes);

TYPED_TEST(EveryScheme, VelocitiesAreTheLatticeTable) {
    using L = Lattice<TypeParam>;
    TypeParam lbm;
    EXPECT_EQ(lbm.Q, L::Q);
    EXPECT_EQ(lbm.d, L::d);
    // C starts as a 1 x 1 matrix, so setC has to give it its size as well as its entries. It works
    // before allocate.
    GiNaC::matrix C;
    lbm.setC(C);
    EXPECT_TRUE(matrix_is(C, L::C()));
}

TYPED_TEST(EveryScheme, AllocateBuildsMomentMatrixInverseProjectorsIdentity) {
    using L = Lattice<TypeParam>;
    const int Q = L::Q;
    TypeParam lbm;
    lbm.allocate();
    ASSERT_TRUE(lbm.allocated);

    GiNaC::matrix C, M;
    lbm.setC(C);
    // The expected matrix comes straight from the moment set, without passing through the scheme,
    // and is then compared with what allocate stored.
    L::MS::setM(M, C);
    const Rows identity = diagonal(Q, [](int) { return 1; });
    EXPECT_TRUE(matrix_is(lbm.M, rows_of(M)));
    // The inverse is checked by its product with M, so no table is needed for this test to hold
    // for each lattice.
    EXPECT_TRUE(matrix_is(lbm.M.mul(lbm.Minv), identity));
    EXPECT_TRUE(matrix_is(lbm.I, identity));
    // E[i] has a single 1 at (i, i), so it picks out moment i alone.
    for (int i = 0; i < Q; i++)
        EXPECT_TRUE(matrix_is(lbm.E[i], diagonal(Q, [i](int r) { return r == i ? 1 : 0; })))
            << "E[" << i << "]";
    // Projectors past Q are left in their default 1 x 1 state, so code that loops over them has to
    // stop at Q.
    for (int i = Q; i < max_Q; i++)
        EXPECT_TRUE(matrix_is(lbm.E[i], {{0}})) << "E[" << i << "]";

    // The virtual setM builds the same matrix through the lattice.
    GiNaC::matrix again;
    lbm.setM(again);
    EXPECT_TRUE(matrix_is(again, rows_of(M)));
}

TYPED_TEST(EveryScheme, SecondAllocateChangesNothing) {
    TypeParam lbm;
    lbm.allocate();
    // The marker is a new symbol that no set-up could produce. If the second call rebuilt the
    // matrices, it would be overwritten.
    GiNaC::symbol mark("mark");
    lbm.M(0, 0) = mark;
    lbm.Minv(0, 0) = mark;
    lbm.allocate();
    EXPECT_TRUE(lbm.M(0, 0).is_equal(mark));
    EXPECT_TRUE(lbm.Minv(0, 0).is_equal(mark));
}

TYPED_TEST(EveryScheme, RelaxationMatrices) {
    const int Q = Lattice<TypeParam>::Q;
    TypeParam lbm;
    GiNaC::symbol a("a");
    // The three velocities are unrelated expressions in a. None of them may appear in A, which has
    // the one rate omega along its diagonal.
    GiNaC::ex u = a, v = a * a, w = 1 / a;
    GiNaC::matrix A;
    lbm.setA(A, u, v, w);
    EXPECT_TRUE(matrix_is(A, diagonal(Q, [&](int) { return lbm.omega; })));
    GiNaC::matrix S;
    lbm.setS(S);
    // Here each moment has its own rate: row 0 gets omega_k[0], row 1 omega_k[1] and so on up to Q
    // - 1.
    EXPECT_TRUE(matrix_is(S, diagonal(Q, [&](int i) { return lbm.omega_k[i]; })));
}

TYPED_TEST(EveryScheme, EquilibriaComeFromTheMomentSet) {
    using L = Lattice<TypeParam>;
    Owner<TypeParam> run;
    GiNaC::matrix C;
    run.lbm.setC(C);
    // The range goes one step beyond the valid indices at both ends: for Q = 3 it runs from -1 to
    // 3. The scheme must pass on its own cs and velocities, and out-of-range indices, unchanged.
    for (int k = -1; k <= L::Q; k++) {
        const GiNaC::ex expected = L::MS::get_moments_eq(k, run.fun, run.lbm.cs, C);
        EXPECT_TRUE(run.lbm.get_moments_eq(k, run.fun).is_equal(expected)) << "k = " << k;
    }
    // The loop only shows that two functions agree; this fixes the value itself just past the last
    // moment.
    EXPECT_TRUE(run.lbm.get_moments_eq(L::Q, run.fun).is_zero());
}

// --- the tabled matrices -----------------------------------------------------------

const GiNaC::ex h = GiNaC::numeric(1, 2), q = GiNaC::numeric(1, 4);

TEST(D1Q3Scheme, MomentMatrixInverseAndProjector) {
    D1Q3_SRT<D1Q3_M1> lbm;
    lbm.allocate();
    // For the velocities 0, 1 and -1 the rows are 1, c and c squared. The inverse then reads f1 =
    // (m1 + m2) / 2, f2 = (m2 - m1) / 2 and f0 = m0 - m2.
    EXPECT_TRUE(matrix_is(lbm.M, {{1, 1, 1}, {0, 1, -1}, {0, 1, 1}}));
    EXPECT_TRUE(matrix_is(lbm.Minv, {{1, 0, -1}, {0, h, h}, {0, -h, h}}));
    EXPECT_TRUE(matrix_is(lbm.E[1], {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}));
    EXPECT_TRUE(matrix_is(lbm.I, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
}

TEST(D2Q5Scheme, MomentMatrixInverse) {
    D2Q5_SRT<D2Q5_M1> lbm;
    lbm.allocate();
    // Row 0 is m0 - m3 - m4. Rows 1 and 3, the opposite velocities (1,0) and (-1,0), differ only
    // in the sign of m1.
    EXPECT_TRUE(matrix_is(
        lbm.Minv,
        {{1, 0, 0, -1, -1}, {0, h, 0, h, 0}, {0, 0, h, 0, h}, {0, -h, 0, h, 0}, {0, 0, -h, 0, h}}));
}

TEST(D2Q9Scheme, MomentMatrixInverse) {
    D2Q9_SRT<D2Q9_M1> lbm;
    lbm.allocate();
    const Rows expected_rows[] = {{{1, 0, 0, 0, -1, -1, 0, 0, 1}}, {{0, 0, 0, q, 0, 0, q, q, q}}};
    // Only the rest velocity and the diagonal (1,1) are compared in full; sub_matrix cuts each out
    // as a 1 x 9 matrix.
    const int row_of[] = {0, 5};
    for (int r = 0; r < 2; r++)
        EXPECT_TRUE(
            matrix_is(GiNaC::ex_to<GiNaC::matrix>(GiNaC::sub_matrix(lbm.Minv, row_of[r], 1, 0, 9)),
                      expected_rows[r]))
            << "row " << row_of[r];
    // The other rows are held only to these values, so a wrong entry that is still one of them is
    // not caught here; the product test of M and Minv covers that.
    const std::vector<GiNaC::ex> allowed = {0, 1, -1, h, -h, q, -q};
    for (unsigned r = 0; r < 9; r++)
        for (unsigned c = 0; c < 9; c++)
            EXPECT_NE(std::find_if(allowed.begin(), allowed.end(),
                                   [&](const GiNaC::ex& a) { return a.is_equal(lbm.Minv(r, c)); }),
                      allowed.end())
                << "Minv(" << r << "," << c << ") = " << lbm.Minv(r, c);
}

// --- moments -------------------------------------------------------------------------

struct MomentCase {
    int pde_type, k;
    GiNaC::ex (*expected)(const FUN&);
};

// Moment k of each case, for the fields of the scheme's own symbols.
template <class Scheme> void check_moments(const char* name, const std::vector<MomentCase>& cases) {
    Owner<Scheme> run;
    for (const MomentCase& c : cases) {
        // The equation type is switched on one live scheme between cases, and allocate is never
        // called, so get_moments has to read pde_type on each call and not rely on the matrices.
        run.lbm.pde_type = c.pde_type;
        const GiNaC::ex got = run.lbm.get_moments(c.k, run.fun);
        const GiNaC::ex expected = c.expected(run.fun);
        EXPECT_TRUE((got - expected).expand().is_zero())
            << name << " pde_type " << c.pde_type << " k = " << c.k << ": got " << got
            << ", expected " << expected;
    }
}

TEST(LBM, MomentsFixedByTheConservedQuantities) {
    // With NSE the density and momentum are conserved, so moments 0 to 2 are rho, rho u and rho v,
    // and from 3 on the unknown mu[k] is returned. With ADE only rho is conserved, so moment 1 is
    // already mu[1].
    check_moments<D2Q9_SRT<D2Q9_M1>>("D2Q9", {
                                                 {NSE, 0, [](const FUN& f) { return f.rho; }},
                                                 {NSE, 1, [](const FUN& f) { return f.rho * f.u; }},
                                                 {NSE, 2, [](const FUN& f) { return f.rho * f.v; }},
                                                 {NSE, 3, [](const FUN& f) { return f.mu[3]; }},
                                                 {NSE, 8, [](const FUN& f) { return f.mu[8]; }},
                                                 {ADE, 0, [](const FUN& f) { return f.rho; }},
                                                 {ADE, 1, [](const FUN& f) { return f.mu[1]; }},
                                                 {ADE, 2, [](const FUN& f) { return f.mu[2]; }},
                                             });
    // One dimension has a single momentum, so moment 2 is mu[2] here where D2Q9 has rho v.
    check_moments<D1Q3_SRT<D1Q3_M1>>("D1Q3", {
                                                 {NSE, 1, [](const FUN& f) { return f.rho * f.u; }},
                                                 {NSE, 2, [](const FUN& f) { return f.mu[2]; }},
                                                 {ADE, 1, [](const FUN& f) { return f.mu[1]; }},
                                             });
}

TEST(LBM, MomentsOfARecordWithoutMomentFields) {
    // The report tools' record: rho, u, v, w only, in a scheme of 27.
    LBM<D1Q3_M1> lbm(27);
    FUN fun;
    fun.rho = frho(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.u = fu(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.v = fv(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.w = fw(lbm.t, lbm.x, lbm.y, lbm.z);
    // Q = 27 gives d = 3, so the third momentum exists and needs no moment field.
    EXPECT_TRUE(lbm.get_moments(3, fun).is_equal(fun.rho * fun.w));
    // Moments 4 and 26 would come from mu, which is empty here, and must give zero without reading
    // past its end. 27 and -1 lie outside the scheme and give zero too.
    for (int k : {4, 26, 27, -1})
        EXPECT_TRUE(lbm.get_moments(k, fun).is_zero()) << "k = " << k;
}

// --- misuse ----------------------------------------------------------------------------

TEST(LBM, AllocateReportsAVelocityCountOutOfRange) {
    const struct {
        int Q;
        bool builds_identity;
    } cases[] = {{0, true}, {-1, false}, {28, true}};
    for (const auto& c : cases) {
        D1Q3_SRT<D1Q3_M1> lbm;
        // The constructor has set a valid Q, so it is overwritten to reach the range check in
        // allocate.
        lbm.Q = c.Q;
        // This report goes to stdout, unlike the problem messages that other tests capture from
        // stderr.
        testing::internal::CaptureStdout();
        lbm.allocate();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "error @ lbm_common: Q = " + std::to_string(c.Q) + "\n");
        // The set-up goes on: the moment set fixes its own size.
        EXPECT_TRUE(lbm.allocated);
        EXPECT_TRUE(matrix_is(lbm.M, {{1, 1, 1}, {0, 1, -1}, {0, 1, 1}}));
        // The identity takes its size from Q and not from the moment set: it has 0 rows for Q = 0
        // and 28 for Q = 28, while -1 leaves the default matrix with one row. M stays 3 x 3 in
        // each case.
        EXPECT_EQ(lbm.I.rows(), c.builds_identity ? unsigned(c.Q) : 1u) << "Q = " << c.Q;
    }
}

} // namespace
