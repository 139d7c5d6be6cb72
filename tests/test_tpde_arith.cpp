// Arithmetic of whole stores and queries over their coefficients.
#include <algorithm>

#include "tests/tpde_fixture.h"

using GiNaC::ex;
using GiNaC::pow;
using tpde_test::same;
using tpde_test::same_store;

namespace {

struct Arith : tpde_test::Store {
    // A store over the two fields, filled by eat.
    void fill(TPDE& p, int order, int mfco, const ex& e) {
        // eat truncates on the way in, so terms beyond order or mfco never reach p. Tests that
        // compare with the whole of e must therefore pick an e that fits.
        allocate(p, order, mfco);
        p.eat(e);
    }
    size_t nonzero_products(const TPDE& p) {
        return size_t(std::count_if(p.products[p.buf()].begin(), p.products[p.buf()].end(),
                                    [](const auto& e) { return !e.second.is_zero(); }));
    }
};

TEST_F(Arith, FreshStoreIsEmpty) {
    TPDE p;
    allocate(p, 2, 2);
    EXPECT_TRUE(p.is_empty());
    EXPECT_TRUE(p.raw().is_zero());
    ex v = a;
    EXPECT_EQ(p.degree(v), 0);
    EXPECT_EQ(p.ldegree(v), 0);
}

TEST_F(Arith, AddTakesEveryCoefficient) {
    TPDE p, q;
    fill(p, 2, 2, a * D(f0, 1) + b);
    // another mfco: the products beyond this store's are taken over too
    fill(q, 2, 4, c * D(f0, 1) + a * D(f1, 0, 2) * D(f0, 2) + 1);
    // The product f0_tt * f1_xx counts 2 + 2 = 4, above the mfco of 2 in p. add does not truncate
    // by it, so p can end up with products that its own eat would have dropped.
    p.add(q);
    EXPECT_TRUE(same(p.abs_term, b + 1));
    EXPECT_TRUE(same(p.data_r(0, 1, 0, 0, 0), a + c));
    EXPECT_TRUE(same(p.data_r(0, 2, 0, 0, 0, 1, 0, 2, 0, 0), a));
}

TEST_F(Arith, AddOfIncompatibleStoreChangesNothing) {
    TPDE p, q, before;
    fill(p, 2, 2, a * D(f0, 1) + b);
    before.copy(p);
    // One order below that of p and one above it, so the mismatch has to be seen from both sides.
    for (int other_order : {1, 3}) {
        fill(q, other_order, 2, c * D(f0, 1) + c);
        testing::internal::CaptureStdout();
        p.add(q);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: TPDE::add() incompatible structures in addition\n");
        EXPECT_TRUE(same_store(p, before));
        // Released here because the next round allocates q with another order.
        q.free();
    }
    TPDE one_field;
    std::vector<ex> f{f0};
    one_field.allocate(f, 2, 2, t, x, y, z);
    testing::internal::CaptureStdout();
    p.add(one_field);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

TEST_F(Arith, MulByExpression) {
    const ex e = a * D(f0, 1) + b * D(f0, 1) * D(f1, 0, 1) + c;
    TPDE p, one;
    fill(p, 2, 2, e);
    fill(one, 2, 2, e);
    p.mul(a + 1);
    EXPECT_TRUE(same(p.raw(), (e * (a + 1)).expand()));
    one.mul(1);
    EXPECT_TRUE(same(one.raw(), e));
    // Multiplying by 0 sets the values to 0 but leaves the map entries in place, so the size stays
    // the same while is_empty() reports true. Code that walks the map has to expect such entries.
    const size_t entries = one.products[0].size();
    one.mul(0);
    EXPECT_TRUE(one.is_empty());
    EXPECT_EQ(one.products[0].size(), entries);
}

TEST_F(Arith, MulByStoreTruncates) {
    struct Case {
        const char* what;
        ex left, right;
        int mfco;
    };
    const ex Dt0 = D(f0, 1), Dx1 = D(f1, 0, 1), Dxx0 = D(f0, 0, 2), Dty1 = D(f1, 1, 0, 1);
    // In the second case the pair f0_t * f1_x arises twice, as a * b from the first terms and c *
    // a from the last ones, and both must land in one entry. The second-order pair f0_xx * f1_ty
    // counts 4, so it goes with mfco 3 and stays with 4.
    const std::vector<Case> cases = {
        {"linear times linear", a * Dt0, b * Dx1, 2},
        {"both orders of a pair", a * Dt0 + c * Dx1, b * Dx1 + a * Dt0, 2},
        {"square", a * Dt0, b * Dt0, 2},
        {"beyond mfco", a * Dxx0, b * Dty1, 3},
        {"within a larger mfco", a * Dxx0, b * Dty1, 4},
        {"abs, linear and products", a + b * Dt0 + c * Dt0 * Dx1 + f0 * Dxx0 + a * pow(Dx1, 2),
         f1 + c * Dty1 + b * Dt0 * Dxx0 + 1 / (a - 1) * Dx1, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TPDE p, q, expected;
        fill(p, 2, k.mfco, k.left);
        fill(q, 2, k.mfco, k.right);
        // The expected store eats the full product of the two expressions, so its truncation comes
        // from eat alone and does not depend on mul.
        fill(expected, 2, k.mfco, (k.left * k.right).expand());
        p.mul(q);
        EXPECT_FALSE(p.current);
        EXPECT_TRUE(same_store(p, expected));
        EXPECT_EQ(tpde_test::zero_products(p), 0u);
    }
}

TEST_F(Arith, MulByUnitKeepsWhatFitsMfco) {
    TPDE p, unit;
    // the product of orders 2 and 2 came in through add from a store with a larger mfco
    fill(p, 2, 3, a * D(f0, 1) + b * D(f0, 1) * D(f1, 0, 2));
    TPDE wide;
    fill(wide, 2, 4, c * D(f0, 2) * D(f1, 0, 2));
    p.add(wide);
    allocate(unit, 2, 3);
    // A store holding just 1 is not a neutral factor: the product is built anew under mfco 3, so
    // the pair of orders 1 + 2 = 3 stays and the one of 2 + 2 = 4 goes.
    unit.abs_term = 1;
    p.mul(unit);
    EXPECT_FALSE(p.current);
    EXPECT_TRUE(same(p.data_r(0, 1, 0, 0, 0), a));
    EXPECT_TRUE(same(p.data_r(0, 1, 0, 0, 0, 1, 0, 2, 0, 0), b));
    EXPECT_TRUE(p.data_r(0, 2, 0, 0, 0, 1, 0, 2, 0, 0).is_zero());
    // the old state stays in the other buffer
    p.swap();
    EXPECT_TRUE(same(p.data_r(0, 2, 0, 0, 0, 1, 0, 2, 0, 0), c));
}

// An absent pair and an entry holding 0 are alike, so neither expand nor
// normal keeps an entry holding 0.
TEST_F(Arith, ExpandAndNormalKeepNoZeroEntries) {
    TPDE p;
    allocate(p, 2, 2);
    p.expand();
    EXPECT_TRUE(p.products[0].empty());
    EXPECT_TRUE(p.is_empty());

    TPDE q;
    fill(q, 2, 2, a * D(f0, 1) + b * D(f1, 1) * D(f0, 0, 1));
    // Four entries now exist. (a + 1) * (a - 1) expands to a^2 - 1 and stays, the plain 0 goes,
    // and the third one shows itself to be 0 only after expansion, so the test for 0 has to follow
    // it. With the pair holding b, two remain.
    q.data_w(0, 1, 0, 0, 0, 0, 1, 0, 0, 0) = (a + 1) * (a - 1);
    q.data_w(1, 1, 0, 0, 0, 1, 1, 0, 0, 0) = 0;
    q.data_w(0, 0, 1, 0, 0, 1, 0, 1, 0, 0) = pow(a + 1, 2) - pow(a, 2) - 2 * a - 1;
    q.linear[0][q.ind(0, 1, 0, 0, 0)] = 1 / a + 1 / (1 - a);
    q.abs_term = pow(a + b, 2);
    q.expand();
    EXPECT_TRUE(q.abs_term.is_equal(pow(a, 2) + 2 * a * b + pow(b, 2)));
    EXPECT_TRUE(q.data_r(0, 1, 0, 0, 0, 0, 1, 0, 0, 0).is_equal(pow(a, 2) - 1));
    EXPECT_TRUE(q.data_r(0, 0, 1, 0, 0, 1, 1, 0, 0, 0).is_equal(b));
    EXPECT_EQ(q.products[0].size(), 2u);
    q.normal();
    const ex l = q.data_r(0, 1, 0, 0, 0);
    // 1 / a + 1 / (1 - a) equals 1 / (a * (1 - a)). Multiplying back checks the value without
    // fixing the sign or form that normal() chooses.
    EXPECT_TRUE((l * a * (1 - a)).normal().is_equal(ex(1))) << l;
    EXPECT_EQ(q.products[0].size(), 2u);
}

TEST_F(Arith, RawRebuildsTheExpansion) {
    const ex e = a + f0 * f1 + b * D(f0, 1) + c * D(f0, 1) * D(f1, 0, 0, 1) + pow(D(f1, 0, 1), 2);
    TPDE p;
    fill(p, 2, 2, e);
    EXPECT_TRUE(same(p.raw(), e));
}

TEST_F(Arith, CompareCoefficientByCoefficient) {
    const ex e = a + b * D(f0, 1) + c * D(f0, 1) * D(f1, 0, 1);
    TPDE p, q, r, other_mfco;
    fill(p, 2, 2, e);
    q.copy(p);
    EXPECT_TRUE(p.compare(q));
    // The two mfco values differ, but compare looks at coefficients only.
    fill(other_mfco, 2, 3, e);
    EXPECT_TRUE(p.compare(other_mfco));
    fill(r, 2, 2, e + a * D(f1, 0, 1) * D(f0, 0, 1));
    EXPECT_FALSE(p.compare(r));
    EXPECT_FALSE(r.compare(p));
    // an entry holding 0 is the same as none
    q.data_w(1, 1, 0, 0, 0, 1, 1, 0, 0, 0) = 0;
    EXPECT_TRUE(p.compare(q));
    q.abs_term = a + 1;
    EXPECT_FALSE(p.compare(q));
}

// Each kind of coefficient on its own makes a store non-empty and two stores
// unequal.
TEST_F(Arith, EmptyAndCompareSeeEveryKindOfCoefficient) {
    struct Case {
        const char* what;
        ex e;
    } cases[] = {
        {"abs_term", a},
        {"linear", a * D(f1, 0, 1)},
        {"product", a * D(f0, 1) * D(f1, 0, 0, 1)},
        {"square", a * pow(D(f1, 1), 2)},
    };
    // None of the cases touches these two coefficients, so each one adds an entry that base lacks.
    const ex shared = b * D(f0, 0, 1) + c * D(f0, 1) * D(f1, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TPDE only, base, more;
        fill(only, 2, 2, k.e);
        EXPECT_FALSE(only.is_empty());
        fill(base, 2, 2, shared);
        fill(more, 2, 2, shared + k.e);
        EXPECT_FALSE(base.compare(more));
        EXPECT_FALSE(more.compare(base));
        EXPECT_TRUE(more.compare(more));
    }
}

// An absent product pair counts as a coefficient 0 of degree 0, even when
// every other coefficient holds v.
TEST_F(Arith, LdegreeCountsAbsentPairs) {
    TPDE p;
    allocate(p, 1, 2);
    p.abs_term = a;
    for (const Derivative& d : p.walk())
        p.linear[p.buf()][d.i] = pow(a, 2);
    ex v = a;
    EXPECT_EQ(p.ldegree(v), 0);
    // every pair stored with v in it: nothing of degree 0 is left
    p.for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        p.data_w(d1.q, d1.t, d1.x, d1.y, d1.z, d2.q, d2.t, d2.x, d2.y, d2.z) = pow(a, 3);
    });
    // With all pairs at a^3 and the linear entries at a^2, the lowest power is the plain a in
    // abs_term.
    EXPECT_EQ(p.ldegree(v), 1);
}

TEST_F(Arith, DegreesOverAllCoefficients) {
    struct Case {
        const char* what;
        ex e;
        int ldegree, degree;
    } cases[] = {
        {"power in abs_term", pow(a, 3), 0, 3},
        {"negative power", b * D(f0, 1) / a + pow(a, 2) * D(f0, 1) * D(f1, 1), -1, 2},
        {"in a product", pow(a, 5) * pow(D(f1, 0, 1), 2), 0, 5},
        {"negative power in a product", pow(D(f1, 0, 1), 2) / a + a * D(f0, 1), -1, 1},
    };
    // The lower bound is 0 unless a negative power occurs, because the coefficients that are 0
    // count as degree 0. For b / a and a^2 the range is therefore -1 to 2.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TPDE p;
        fill(p, 2, 2, k.e);
        ex v = a;
        EXPECT_EQ(p.ldegree(v), k.ldegree);
        EXPECT_EQ(p.degree(v), k.degree);
    }
}

// Few product entries are searched in the map, many are looked up pair by
// pair: both ways see D as either factor.
TEST_F(Arith, NonzeroCoeffSeesEitherFactor) {
    for (bool many : {false, true}) {
        SCOPED_TRACE(many ? "many entries" : "few entries");
        TPDE p;
        fill(p, 2, 2, a * D(f0, 1) + b * D(f0, 0, 1) * D(f1, 0, 0, 1));
        // f0_x has flat index 3 and f1_y has 81 + 9 = 90, so the probes below meet the stored pair
        // once through its smaller and once through its larger index.
        const int i_first = p.ind(0, 0, 1, 0, 0), i_second = p.ind(1, 0, 0, 1, 0);
        ASSERT_LT(i_first, i_second);
        const long probed[] = {i_first, i_second, p.ind(1, 1, 0, 0, 0)};
        auto probed_at = [&](long i) { return std::count(probed, probed + 3, i) > 0; };
        if (many)
            p.for_each_pair([&](const Derivative& d1, const Derivative& d2) {
                // Pairs with a probed derivative are left out; otherwise the added entries would
                // answer the queries themselves.
                if (!probed_at(d1.i) && !probed_at(d2.i))
                    p.data_w(d1.q, d1.t, d1.x, d1.y, d1.z, d2.q, d2.t, d2.x, d2.y, d2.z) = c;
            });
        // Makes sure that each round is on its own side of the bound, 28 entries for this layout.
        // Without it both rounds could take the same way unnoticed.
        ASSERT_EQ(p.products[0].size() >= p.walk().size(), many);
        EXPECT_TRUE(p.nonzero_coeff(0, 1, 0, 0, 0));
        EXPECT_TRUE(p.nonzero_coeff(0, 0, 1, 0, 0));
        EXPECT_TRUE(p.nonzero_coeff(1, 0, 0, 1, 0));
        EXPECT_FALSE(p.nonzero_coeff(1, 1, 0, 0, 0));
        // Entries holding 0 must not count, whichever factor f1_t is.
        p.data_w(1, 1, 0, 0, 0, 1, 1, 0, 0, 0) = 0;
        p.data_w(1, 1, 0, 0, 0, 0, 0, 0, 1, 0) = 0;
        EXPECT_FALSE(p.nonzero_coeff(1, 1, 0, 0, 0));
    }
}

TEST_F(Arith, GetDerIndexFindsDerivativesOnly) {
    TPDE p;
    allocate(p, 2, 2);
    // 9 is neither a field index nor an order here, so an output left unwritten would show.
    int q = 9, ot = 9, ox = 9, oy = 9, oz = 9;
    EXPECT_TRUE(p.get_der_index(D(f1, 1, 0, 0, 1), q, ot, ox, oy, oz));
    EXPECT_EQ(std::vector<int>({q, ot, ox, oy, oz}), std::vector<int>({1, 1, 0, 0, 1}));
    // The field itself has order 0 and is no derivative; the failed search also resets all outputs
    // to 0.
    EXPECT_FALSE(p.get_der_index(f0, q, ot, ox, oy, oz));
    EXPECT_EQ(std::vector<int>({q, ot, ox, oy, oz}), std::vector<int>({0, 0, 0, 0, 0}));
    EXPECT_FALSE(p.get_der_index(D(f0, 3), q, ot, ox, oy, oz));
}

} // namespace
