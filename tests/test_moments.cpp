// The moment sets M1: moment matrix rows and equilibrium moments.
#include <string>
#include <vector>

#include <ginac/ginac.h>
#include <gtest/gtest.h>

#include "models/moments.h"

namespace {

using Rows = std::vector<std::vector<int>>;

// Row k of a moment set as the exponents of cx and cy.
struct Monomial {
    // Exponents of the two velocity components; {2, 1} stands for cx^2 cy.
    int px, py;
};

// The velocity matrices of the three lattices (column i velocity i).
GiNaC::matrix velocities(const Rows& rows) {
    // The first row fixes the column count, so rows must be non-empty and of equal length.
    GiNaC::matrix C(rows.size(), rows[0].size());
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 0; c < rows[r].size(); c++)
            C(r, c) = rows[r][c];
    return C;
}

const Rows d1q3 = {{0, 1, -1}};
const Rows d2q5 = {{0, 1, 0, -1, 0}, {0, 0, 1, 0, -1}};
// Column order matters: the columns of every expected matrix follow it. Column 6 is (-1, 1), so
// the cx cy row holds -1 there.
const Rows d2q9 = {{0, 1, 0, -1, 0, 1, -1, -1, 1}, {0, 0, 1, 0, -1, 1, 1, -1, -1}};

struct Fields {
    // Each instance creates its own symbols, and GiNaC symbols of equal name are still different.
    // Results can be compared only within one Fields object.
    GiNaC::symbol t{"t"}, x{"x"}, y{"y"}, z{"z"}, cs{"cs"};
    FUN fun;
    Fields() {
        fun.rho = frho(t, x, y, z);
        fun.u = fu(t, x, y, z);
        fun.v = fv(t, x, y, z);
        fun.w = fw(t, x, y, z);
        // Fills in all the extra moment fields, so that the test that none of them enters an
        // equilibrium has something to look for.
        for (int k = 0; k < moment_field_count; k++)
            fun.mu.push_back(moment_field(k, t, x, y, z));
    }
    // Moment of c^p under a Gaussian of mean m and variance cs^2: 1, m, m^2 + cs^2.
    GiNaC::ex gauss(int p, const GiNaC::ex& m) const {
        // p is not checked and must be 0, 1 or 2, which covers the largest exponent in the tables.
        const GiNaC::ex g[3] = {1, m, m * m + cs * cs};
        return g[p];
    }
};

// One lattice with its expected results. Entry k of rows, row k of M and equilibrium k all
// describe the same moment, so the three must be reordered together.
struct MomentSetCase {
    const char* name;
    int n;
    Rows C;
    std::vector<Monomial> rows;
    Rows M; // the expected moment matrix
    void (*setM)(GiNaC::matrix&, GiNaC::matrix&);
    GiNaC::ex (*get_moments_eq)(int, FUN&, GiNaC::ex, GiNaC::matrix&);
};

// Each matrix row is its monomial evaluated at the velocities: in D2Q5, row 3 is cx^2, and cx = 0,
// 1, 0, -1, 0 gives 0, 1, 0, 1, 0.
const MomentSetCase moment_sets[] = {
    {"D1Q3_M1",
     3,
     d1q3,
     {{0, 0}, {1, 0}, {2, 0}},
     {{1, 1, 1}, {0, 1, -1}, {0, 1, 1}},
     D1Q3_M1::setM,
     D1Q3_M1::get_moments_eq},
    {"D2Q5_M1",
     5,
     d2q5,
     {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {0, 2}},
     {{1, 1, 1, 1, 1}, {0, 1, 0, -1, 0}, {0, 0, 1, 0, -1}, {0, 1, 0, 1, 0}, {0, 0, 1, 0, 1}},
     D2Q5_M1::setM,
     D2Q5_M1::get_moments_eq},
    {"D2Q9_M1",
     9,
     d2q9,
     {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 2}},
     {{1, 1, 1, 1, 1, 1, 1, 1, 1},
      {0, 1, 0, -1, 0, 1, -1, -1, 1},
      {0, 0, 1, 0, -1, 1, 1, -1, -1},
      {0, 0, 0, 0, 0, 1, -1, 1, -1},
      {0, 1, 0, 1, 0, 1, 1, 1, 1},
      {0, 0, 1, 0, 1, 1, 1, 1, 1},
      {0, 0, 0, 0, 0, 1, 1, -1, -1},
      {0, 0, 0, 0, 0, 1, -1, -1, 1},
      {0, 0, 0, 0, 0, 1, 1, 1, 1}},
     D2Q9_M1::setM,
     D2Q9_M1::get_moments_eq},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MomentSetCase. It makes failures show the set's name rather than the raw bytes of the struct.
void PrintTo(const MomentSetCase& s, std::ostream* os) {
    *os << s.name;
}

class MomentSet : public testing::TestWithParam<MomentSetCase> {};

TEST_P(MomentSet, MatrixHasTheTabledRows) {
    const MomentSetCase& s = GetParam();
    GiNaC::matrix C = velocities(s.C), M;
    s.setM(M, C);
    // M starts as GiNaC's default 1 by 1 matrix, so setM has to give it its size. The assertions
    // end the test before the loops index outside a matrix of the wrong size.
    ASSERT_EQ(M.rows(), unsigned(s.n));
    ASSERT_EQ(M.cols(), unsigned(s.n));
    for (int k = 0; k < s.n; k++)
        for (int i = 0; i < s.n; i++)
            EXPECT_TRUE(M(k, i).is_equal(s.M[k][i]))
                << s.name << " M(" << k << "," << i << ") = " << M(k, i) << ", expected "
                << s.M[k][i];
}

// Equilibrium k is the moment of row k's monomial cx^px cy^py under a Gaussian
// of mass rho, mean (u, v) and variance cs^2.
TEST_P(MomentSet, EquilibriaAreGaussianMomentsOfTheRows) {
    const MomentSetCase& s = GetParam();
    Fields f;
    GiNaC::matrix C = velocities(s.C);
    for (int k = 0; k < s.n; k++) {
        const GiNaC::ex got = s.get_moments_eq(k, f.fun, f.cs, C);
        // The two directions are independent, so the moment is a product of one-dimensional ones.
        // For D2Q9, k = 6 has exponents {2, 1} and gives rho (u^2 + cs^2) v.
        const GiNaC::ex expected =
            f.fun.rho * f.gauss(s.rows[k].px, f.fun.u) * f.gauss(s.rows[k].py, f.fun.v);
        // Expanding makes the comparison independent of how either side is factored.
        EXPECT_TRUE((got - expected).expand().is_zero())
            << s.name << " k = " << k << ": got " << got << ", expected " << expected;
        // Nothing but rho, u, v and cs enters.
        EXPECT_FALSE(got.has(f.fun.w)) << s.name << " k = " << k;
        // has searches the expression as returned, so even a term that would cancel on expansion
        // is caught.
        for (const GiNaC::ex& mu : f.fun.mu)
            EXPECT_FALSE(got.has(mu)) << s.name << " k = " << k;
    }
}

TEST_P(MomentSet, EquilibriumOutsideTheSetIsZero) {
    const MomentSetCase& s = GetParam();
    Fields f;
    GiNaC::matrix C = velocities(s.C);
    // One index below the range, the first one past its end, and one beyond the end of all three
    // sets; for D1Q3 these are -1, 3 and 27.
    for (int k : {-1, s.n, 27})
        EXPECT_TRUE(s.get_moments_eq(k, f.fun, f.cs, C).is_zero()) << s.name << " k = " << k;
}

INSTANTIATE_TEST_SUITE_P(M1, MomentSet, testing::ValuesIn(moment_sets),
                         [](const testing::TestParamInfo<MomentSetCase>& info) {
                             // The name becomes the last part of the test's name, as in
                             // M1/MomentSet.MatrixHasTheTabledRows/D2Q9_M1. It must be unique in
                             // the suite and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(MomentSetD1Q3, EquilibriaDependOnRhoAndUOnly) {
    Fields f;
    GiNaC::matrix C = velocities(d1q3);
    // The lattice has no cy, so v must be absent from the unexpanded result too, which the
    // comparison by difference would not show.
    for (int k = 0; k < 3; k++)
        EXPECT_FALSE(D1Q3_M1::get_moments_eq(k, f.fun, f.cs, C).has(f.fun.v)) << "k = " << k;
}

TEST(MomentSetD2Q9, MixedEquilibriaInTheirWrittenForm) {
    Fields f;
    GiNaC::matrix C = velocities(d2q9);
    const GiNaC::ex &rho = f.fun.rho, &u = f.fun.u, &v = f.fun.v, &cs = f.cs;
    // Indices 3 and 8 are the rows cx cy and cx^2 cy^2 of the D2Q9 table.
    const GiNaC::ex eq3 = D2Q9_M1::get_moments_eq(3, f.fun, cs, C);
    const GiNaC::ex eq8 = D2Q9_M1::get_moments_eq(8, f.fun, cs, C);
    EXPECT_TRUE((eq3 - rho * u * v).expand().is_zero()) << eq3;
    EXPECT_TRUE((eq8 - rho * (u * u + cs * cs) * (v * v + cs * cs)).expand().is_zero()) << eq8;
    // Left unexpanded: the engine expands what it assembles.
    EXPECT_FALSE(eq8.is_equal(eq8.expand()));
}

} // namespace
