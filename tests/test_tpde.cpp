// Store layout, life cycle, single-coefficient access and eat.
#include <random>

#include "tests/tpde_fixture.h"

using GiNaC::ex;
using GiNaC::pow;
using tpde_test::same;
using tpde_test::same_store;

namespace {

// eat the slow, plain way: coefficient extraction derivative by derivative on
// the whole expression, every stored part expanded and truncated by the rules.
void reference_eat(TPDE& p, const ex& e) {
    if (e.is_zero())
        return;
    // coeff() reads reliable coefficients only from an expanded polynomial. From here on E holds
    // what has not been dealt with yet; every part is subtracted once it is taken, so no term
    // counts twice.
    ex E = e.expand();
    const auto truncate = [&](const ex& c) { return c.expand().subs(p.truncation_rules).expand(); };
    for (const Derivative& d : p.walk()) {
        const ex& D = p.derivatives[d.i];
        ex c = E.coeff(D, 2);
        if (!c.is_zero()) {
            // The square leaves E even when its order is too high to be stored. Otherwise it would
            // still be there at the end and be handed to abs_term.
            E = (E - c * pow(D, 2)).expand();
            // Orders add up in a product: the square of a second-order derivative counts 4, so it
            // goes with mfco 2 or 3 and stays with 4.
            if (2 * d.n <= p.mfco)
                p.data_w(d.q, d.t, d.x, d.y, d.z, d.q, d.t, d.x, d.y, d.z) += truncate(c);
        }
        c = E.coeff(D, 1);
        if (!c.is_zero()) {
            E = (E - c * D).expand();
            // The inner walk covers every derivative but finds no partner that was already handled
            // as d, since terms of degree one in it have left E by then. Each pair is thus added
            // once, and d itself yields 0 because c no longer has D as a factor.
            for (const Derivative& d2 : p.walk()) {
                const ex& D2 = p.derivatives[d2.i];
                const ex c2 = c.coeff(D2, 1);
                if (c2.is_zero())
                    continue;
                // Taken out of c before the mfco test, so that a pair too high in order does not
                // fall through to the linear entry.
                c = (c - c2 * D2).expand();
                if (d.n + d2.n <= p.mfco)
                    p.data_w(d.q, d.t, d.x, d.y, d.z, d2.q, d2.t, d2.x, d2.y, d2.z) += truncate(c2);
            }
            if (!c.is_zero())
                p.linear[p.buf()][d.i] += truncate(c);
        }
    }
    if (!E.is_zero())
        p.abs_term += truncate(E);
}

struct StoreTest : tpde_test::Store {};

TEST_F(StoreTest, AllocateBuildsTablesAndRules) {
    TPDE p;
    allocate(p, 2, 2);
    // One slot per field and per order 0..2 in each of the four coordinates: 2 * 3^4 = 162. That
    // includes slots whose total order exceeds 2, which walk() leaves out.
    EXPECT_EQ(p.table_size, 162);
    EXPECT_EQ(p.field_count, 2);
    EXPECT_TRUE(p.current);
    EXPECT_EQ(p.truncation_rules.nops(), 136u);
    EXPECT_TRUE(p.derivatives[p.ind(1, 0, 0, 0, 0)].is_equal(f1));
    EXPECT_TRUE(p.derivatives[p.ind(0, 1, 1, 0, 0)].is_equal(D(f0, 1, 1)));
    EXPECT_TRUE(p.derivatives[p.ind(1, 0, 0, 2, 0)].is_equal(D(f1, 0, 0, 2)));
    EXPECT_TRUE(p.abs_term.is_zero());
    EXPECT_TRUE(p.products[0].empty() && p.products[1].empty());
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < p.table_size; ++i)
            EXPECT_TRUE(p.linear[b][i].is_zero());
    // 14 derivatives of orders 1..2 for each of two fields, field fastest.
    ASSERT_EQ(p.walk().size(), 28u);
    // Walk order is not flat-index order: the first entry has flat index 27, the second 81 + 27 =
    // 108, and the last 81 + 2 = 83.
    EXPECT_EQ(p.walk()[0].i, p.ind(0, 0, 0, 0, 1));
    EXPECT_EQ(p.walk()[1].i, p.ind(1, 0, 0, 0, 1));
    EXPECT_EQ(p.walk().back().i, p.ind(1, 2, 0, 0, 0));

    TPDE q;
    std::vector<ex> one{f0};
    q.allocate(one, 4, 4, t, x, y, z);
    EXPECT_EQ(q.table_size, 625);
    EXPECT_EQ(q.truncation_rules.nops(), 250u);
}

// With order 2 each coordinate is a base-3 digit: index = 81 * q + t + 3 * x + 9 * y + 27 * z. The
// base is the order plus one, so a flat index means nothing in a store of another order.
TEST_F(StoreTest, FlatIndexAndPairKey) {
    TPDE p;
    allocate(p, 2, 2);
    EXPECT_EQ(p.ind(0, 1, 0, 0, 0), 1);
    EXPECT_EQ(p.ind(0, 0, 1, 0, 0), 3);
    EXPECT_EQ(p.ind(0, 0, 0, 1, 0), 9);
    EXPECT_EQ(p.ind(0, 0, 0, 0, 1), 27);
    EXPECT_EQ(p.ind(1, 2, 1, 0, 0), 81 + 2 + 3);
    // The smaller index plus table_size times the larger: 3 + 162 * 27 = 4377. As each index is
    // below 162, no two pairs share a key.
    EXPECT_EQ(p.pair_key(3, 27), 3 + 162 * 27);
    EXPECT_EQ(p.pair_key(27, 3), 3 + 162 * 27);
    EXPECT_EQ(p.pair_key(5, 5), 5 + 162 * 5);

    // data_w sorts the key; the ten-argument data_r does not.
    p.data_w(0, 0, 0, 0, 1, 0, 1, 0, 0, 0) = a;
    EXPECT_TRUE(p.data_w(0, 1, 0, 0, 0, 0, 0, 0, 0, 1).is_equal(a));
    EXPECT_TRUE(p.data_r(0, 1, 0, 0, 0, 0, 0, 0, 0, 1).is_equal(a));
    // Here the key is built as given, 27 + 162 * 1 = 189, while the value sits at 1 + 162 * 27 =
    // 4375. Callers have to pass the derivative with the smaller flat index first.
    EXPECT_TRUE(p.data_r(0, 0, 0, 0, 1, 0, 1, 0, 0, 0).is_zero());
    EXPECT_EQ(p.products[0].size(), 1u); // data_r never inserts
}

// One expression eaten into a fresh store (order 2, mfco 2) and where it went.
struct EatCase {
    const char* what;
    std::function<ex(tpde_test::Store&)> input;
    std::function<ex(tpde_test::Store&)> abs;
    // flat index of a linear entry and its value, or -1
    std::function<long(TPDE&)> lin_at;
    // Read only when lin_at names a walked derivative; with -1 every linear entry is expected to
    // be 0.
    std::function<ex(tpde_test::Store&)> lin;
    // the product entry (two derivatives as (q,t,x,y,z)), or none
    std::vector<int> pair;
    std::function<ex(tpde_test::Store&)> prod;
};

TEST_F(StoreTest, EatSplitsByDerivatives) {
    using S = tpde_test::Store;
    auto none = [](S&) { return ex(0); };
    auto no_lin = [](TPDE&) { return -1L; };
    // With order 2 and mfco 2, two first-order derivatives count 1 + 1 = 2 and are stored, while
    // f1_x * f0_tx counts 1 + 2 = 3 and vanishes. Terms of degree three vanish too instead of
    // passing into abs_term. A derivative of order 3 is replaced by 0, but one of order 4 stays as
    // an ordinary factor. In the hidden case exp(f0_t) becomes exp(0) = 1, which leaves a as the
    // coefficient of f1_t.
    const std::vector<EatCase> cases = {
        {"zero", [](S&) { return ex(0); }, none, no_lin, none, {}, none},
        {"no derivative",
         [](S& s) { return (s.a + s.f0) * (s.b + s.f1); },
         [](S& s) { return ((s.a + s.f0) * (s.b + s.f1)).expand(); },
         no_lin,
         none,
         {},
         none},
        {"linear",
         [](S& s) { return s.a * s.D(s.f1, 0, 1); },
         none,
         [](TPDE& p) { return p.ind(1, 0, 1, 0, 0); },
         [](S& s) { return ex(s.a); },
         {},
         none},
        {"field times derivative",
         [](S& s) { return s.a * s.f0 * s.D(s.f1, 1); },
         none,
         [](TPDE& p) { return p.ind(1, 1, 0, 0, 0); },
         [](S& s) { return s.a * s.f0; },
         {},
         none},
        {"square within mfco",
         [](S& s) { return s.b * pow(s.D(s.f0, 0, 1), 2); },
         none,
         no_lin,
         none,
         {0, 0, 1, 0, 0, 0, 0, 1, 0, 0},
         [](S& s) { return ex(s.b); }},
        {"square beyond mfco",
         [](S& s) { return s.b * pow(s.D(s.f0, 0, 2), 2); },
         none,
         no_lin,
         none,
         {},
         none},
        {"cross within mfco",
         [](S& s) { return s.c * s.D(s.f1, 0, 1) * s.D(s.f0, 1); },
         none,
         no_lin,
         none,
         {1, 0, 1, 0, 0, 0, 1, 0, 0, 0},
         [](S& s) { return ex(s.c); }},
        {"cross beyond mfco",
         [](S& s) { return s.c * s.D(s.f1, 0, 1) * s.D(s.f0, 1, 1); },
         none,
         no_lin,
         none,
         {},
         none},
        {"degree three",
         [](S& s) { return s.D(s.f0, 1) * s.D(s.f1, 1) * s.D(s.f0, 0, 1); },
         none,
         no_lin,
         none,
         {},
         none},
        {"square times derivative",
         [](S& s) { return pow(s.D(s.f0, 1), 2) * s.D(s.f1, 1); },
         none,
         no_lin,
         none,
         {},
         none},
        {"cube", [](S& s) { return s.a * pow(s.D(s.f0, 1), 3); }, none, no_lin, none, {}, none},
        {"order+1 dropped",
         [](S& s) { return s.a * s.D(s.f0, 1, 2) + s.b; },
         [](S& s) { return ex(s.b); },
         no_lin,
         none,
         {},
         none},
        {"order+1 dropped from a linear part",
         [](S& s) { return s.D(s.f0, 1) * s.D(s.f1, 3); },
         none,
         no_lin,
         none,
         {},
         none},
        {"order+2 kept",
         [](S& s) { return s.a * s.D(s.f0, 2, 2); },
         [](S& s) { return s.a * s.D(s.f0, 2, 2); },
         no_lin,
         none,
         {},
         none},
        {"hidden derivative",
         [](S& s) { return s.a * exp(s.D(s.f0, 1)) * s.D(s.f1, 1); },
         none,
         [](TPDE& p) { return p.ind(1, 1, 0, 0, 0); },
         [](S& s) { return ex(s.a); },
         {},
         none},
    };
    for (const EatCase& k : cases) {
        SCOPED_TRACE(k.what);
        TPDE p;
        allocate(p, 2, 2);
        p.eat(k.input(*this));
        EXPECT_TRUE(same(p.abs_term, k.abs(*this))) << p.abs_term;
        const long li = k.lin_at(p);
        for (const Derivative& d : p.walk())
            EXPECT_TRUE(same(p.linear[0][d.i], d.i == li ? k.lin(*this) : ex(0)))
                << d.i << ": " << p.linear[0][d.i];
        // Counts values rather than map entries, because an entry holding 0 means the same as an
        // absent one. This comes before the data_w calls below, which can insert entries.
        const int nonzero = int(std::count_if(p.products[0].begin(), p.products[0].end(),
                                              [](const auto& e) { return !e.second.is_zero(); }));
        if (k.pair.empty()) {
            EXPECT_EQ(nonzero, 0);
        } else {
            const auto& q = k.pair;
            EXPECT_EQ(nonzero, 1);
            // the same entry whichever derivative comes first
            EXPECT_TRUE(same(p.data_w(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9]),
                             k.prod(*this)));
            EXPECT_TRUE(same(p.data_w(q[5], q[6], q[7], q[8], q[9], q[0], q[1], q[2], q[3], q[4]),
                             k.prod(*this)));
        }
    }
}

TEST_F(StoreTest, EatAddsToWhatIsStored) {
    TPDE p;
    allocate(p, 2, 2);
    const ex Dx = D(f0, 0, 1);
    p.eat(a * Dx + b);
    p.eat(c * Dx + b * Dx * D(f1, 1));
    EXPECT_TRUE(same(p.abs_term, b));
    EXPECT_TRUE(same(p.data_r(0, 0, 1, 0, 0), a + c));
    EXPECT_TRUE(same(p.data_w(0, 0, 1, 0, 0, 1, 1, 0, 0, 0), b));
}

// Random sums of products of parameters, fields and derivatives of every order
// up to order+2, partly unexpanded, against the plain coefficient extraction.
ex mixed_expression(tpde_test::Store& s, int order, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // pick(7) below has to match the number of entries here. ex(3) / 2 is an exact fraction, where
    // 3 / 2 would be the integer 1.
    const std::vector<ex> coefs{1, s.a, ex(3) / 2, s.a * s.b, 1 / (s.a - 1), s.c * s.c, -s.b};
    auto derivative = [&]() {
        const ex& f = s.fields[size_t(pick(2))];
        // Orders 1 to order + 2 reach all three treatments: stored, replaced by 0 at order + 1,
        // and kept as a plain factor at order + 2.
        const int n = 1 + pick(order + 2);
        int o[4] = {0, 0, 0, 0};
        for (int k = 0; k < n; ++k)
            ++o[pick(4)];
        return s.D(f, o[0], o[1], o[2], o[3]);
    };
    auto factor = [&]() -> ex {
        // Cases 4 to 7 share the default, so about half the factors are a single derivative. Case
        // 2 gives an unexpanded sum and case 3 a cube, a degree that no entry can hold.
        switch (pick(8)) {
        case 0:
            return s.fields[size_t(pick(2))];
        case 1:
            return pow(derivative(), 2);
        case 2:
            return derivative() + coefs[size_t(pick(7))];
        case 3:
            return pow(derivative(), 3);
        default:
            return derivative();
        }
    };
    ex e = 0;
    for (int term = 0; term < 40; ++term) {
        ex m = coefs[size_t(pick(7))];
        const int k = pick(4);
        for (int j = 0; j < k; ++j)
            m *= factor();
        e += m;
    }
    return e;
}

TEST_F(StoreTest, EatMatchesCoefficientExtraction) {
    for (int order = 2; order <= 3; ++order)
        for (int mfco = 2; mfco <= 4; ++mfco)
            for (unsigned seed = 1; seed <= 6; ++seed) {
                SCOPED_TRACE(testing::Message()
                             << "order " << order << " mfco " << mfco << " seed " << seed);
                const ex e = mixed_expression(*this, order, seed);
                TPDE fast, slow;
                allocate(fast, order, mfco);
                allocate(slow, order, mfco);
                fast.eat(e);
                reference_eat(slow, e);
                EXPECT_TRUE(same_store(fast, slow));
                // the same products, and no entry holding 0
                EXPECT_EQ(tpde_test::product_keys(fast), tpde_test::product_keys(slow));
                EXPECT_EQ(tpde_test::zero_products(fast), 0u);
            }
}

TEST_F(StoreTest, EatOfFieldsOverOtherArguments) {
    // Orders read from argument positions that are not (t,x,y,z); and a field
    // with a parameter for an argument, which eat must recognise by value.
    const ex fields_of[2] = {GiNaC::function(tpde_test::tf2, x, t, z, y),
                             GiNaC::function(tpde_test::tf2, t, x, y, a)};
    // In the first field t is the second argument and y the last. The second field has no z among
    // its arguments, so its z derivatives are all 0.
    for (const ex& g : fields_of) {
        SCOPED_TRACE(g);
        std::vector<ex> f{g, f1};
        TPDE fast, slow;
        fast.allocate(f, 2, 3, t, x, y, z);
        slow.allocate(f, 2, 3, t, x, y, z);
        // exp(g_y) hides a derivative that truncation sets to 0. For the first field the cube
        // gives pairs such as 6 * c * f1_x * g_z next to terms of degree three. g_ttt has order 3
        // and is dropped, while g_tttt, of order 4, survives inside the coefficient of g_y.
        const ex e = (a + g.diff(t)) * (b * g.diff(x, 2) + f1.diff(t) + exp(g.diff(y))) +
                     pow(f1.diff(x) + c + g.diff(z), 3) + g.diff(t, 3) + g.diff(y) * g.diff(t, 4);
        fast.eat(e);
        reference_eat(slow, e);
        EXPECT_TRUE(same_store(fast, slow));
        EXPECT_EQ(tpde_test::product_keys(fast), tpde_test::product_keys(slow));
        EXPECT_EQ(tpde_test::zero_products(fast), 0u);
        // Without this, two stores that had both lost everything would pass.
        EXPECT_FALSE(fast.is_empty());
    }
}

TEST_F(StoreTest, CopyTakesBothBuffersNotTheBase) {
    TPDE src;
    allocate(src, 2, 2);
    // Buffer 0 gets a linear, a product and an absolute part; after the swap buffer 1 gets
    // something else, so skipping or mixing up a buffer in the copy would show.
    src.eat(a * D(f0, 1) + b * D(f0, 1) * D(f1, 0, 1) + c);
    src.swap();
    src.eat(b * D(f1, 0, 0, 1));
    TPDE dst;
    const GiNaC::lst subs{a == 2};
    dst.latex_subs = subs;
    dst.copy(src);
    // src was swapped once, so its flag is false, and the copy takes that over as well.
    EXPECT_FALSE(dst.current);
    EXPECT_TRUE(same_store(dst, src));
    dst.swap();
    src.swap();
    EXPECT_TRUE(same_store(dst, src));
    EXPECT_EQ(dst.products[0].size(), src.products[0].size());
    EXPECT_EQ(dst.latex_subs.nops(), 1u);
    EXPECT_EQ(dst.truncation_rules.nops(), src.truncation_rules.nops());
    // the copy stands alone
    src.empty();
    EXPECT_TRUE(same(dst.data_r(0, 1, 0, 0, 0), a));
}

// A target that already has the source's layout takes the source's mfco all
// the same: it decides which products later operations keep.
TEST_F(StoreTest, CopyOntoTheSameLayoutTakesTheMfco) {
    for (int target_mfco : {2, 4}) {
        SCOPED_TRACE(target_mfco);
        TPDE src, dst;
        allocate(src, 2, 3);
        allocate(dst, 2, target_mfco);
        ASSERT_EQ(dst.derivatives, src.derivatives);
        dst.copy(src);
        EXPECT_EQ(dst.mfco, 3);
        // The first product counts 1 + 2 = 3 and has to stay, the second 2 + 2 = 4 and has to go.
        // A target still at 2 would lose a, one still at 4 would keep b.
        dst.eat(a * D(f0, 1) * D(f1, 0, 2) + b * D(f0, 2) * D(f1, 0, 2));
        EXPECT_TRUE(same(dst.data_r(0, 1, 0, 0, 0, 1, 0, 2, 0, 0), a));
        EXPECT_TRUE(dst.data_r(0, 2, 0, 0, 0, 1, 0, 2, 0, 0).is_zero());
    }
}

// Stores over the same fields, order and coordinates share one derivative
// table, whatever their mfco; any other layout gets its own.
TEST_F(StoreTest, StoresShareTheTablesOfOneLayout) {
    TPDE p, q, copied;
    allocate(p, 2, 2);
    allocate(q, 2, 4);
    copied.copy(q);
    EXPECT_EQ(p.derivatives, q.derivatives);
    EXPECT_EQ(copied.derivatives, q.derivatives);
    EXPECT_EQ(copied.mfco, 4);

    // GiNaC tells symbols apart by identity, not by name, so t2 differs from t although both print
    // alike.
    GiNaC::symbol t2("t");
    // The first list has the same fields in the other order, which changes what q = 0 refers to.
    // The second holds a zeroth derivative that equals f0 by value, and that is enough to share a
    // table.
    std::vector<ex> swapped{f1, f0}, same_fields{D(f0, 0), f1};
    TPDE other_order, other_fields, other_symbol, equal_fields;
    allocate(other_order, 3, 2);
    other_fields.allocate(swapped, 2, 2, t, x, y, z);
    other_symbol.allocate(fields, 2, 2, t2, x, y, z);
    equal_fields.allocate(same_fields, 2, 2, t, x, y, z);
    EXPECT_NE(other_order.derivatives, p.derivatives);
    EXPECT_NE(other_fields.derivatives, p.derivatives);
    EXPECT_TRUE(other_fields.derivatives[other_fields.ind(0, 1, 0, 0, 0)].is_equal(D(f1, 1)));
    EXPECT_NE(other_symbol.derivatives, p.derivatives);
    // the fields do not depend on t2
    EXPECT_TRUE(other_symbol.derivatives[other_symbol.ind(0, 1, 0, 0, 0)].is_zero());
    EXPECT_EQ(equal_fields.derivatives, p.derivatives);

    // the others keep the table when one store lets it go
    p.free();
    q.free();
    EXPECT_TRUE(copied.derivatives[copied.ind(1, 0, 1, 0, 0)].is_equal(D(f1, 0, 1)));
    copied.eat(a * D(f0, 1) * D(f1, 0, 1));
    EXPECT_TRUE(same(copied.data_r(0, 1, 0, 0, 0, 1, 0, 1, 0, 0), a));
    EXPECT_EQ(copied.truncation_rules.nops(), 136u);
}

TEST_F(StoreTest, EmptyAndFree) {
    TPDE p;
    allocate(p, 2, 2);
    p.eat(a * D(f0, 1) + b * pow(D(f1, 1), 2) + c);
    // Both buffers hold something before empty(), so clearing just the active one would be
    // noticed.
    p.swap();
    p.eat(a * D(f0, 1));
    p.empty();
    EXPECT_TRUE(p.abs_term.is_zero());
    for (int b = 0; b < 2; ++b) {
        EXPECT_TRUE(p.products[b].empty());
        for (int i = 0; i < p.table_size; ++i)
            EXPECT_TRUE(p.linear[b][i].is_zero());
    }
    p.free();
    EXPECT_EQ(p.derivatives, nullptr);
    EXPECT_EQ(p.truncation_rules.nops(), 0u);
    p.free(); // nothing left to release twice
    // A freed store can be allocated again, also with another order: 2 fields * 2^4 = 32 slots.
    allocate(p, 1, 2);
    EXPECT_EQ(p.table_size, 32);
}
} // namespace
