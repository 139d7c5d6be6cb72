// Differentiation of a store and replacement of a derivative by an expansion.
#include <cstdint>

#include "tests/store_transform_fixture.h"

using GiNaC::ex;
using GiNaC::pow;
using GiNaC::symbol;

namespace {

// These serials must be initialised before f and g below use them; within one file that follows
// the order of definition.
const unsigned f_serial = GiNaC::function::register_new(GiNaC::function_options("tdf0", 4));
const unsigned g_serial = GiNaC::function::register_new(GiNaC::function_options("tdf1", 4));

symbol t("t"), x("x"), y("y"), z("z");
symbol cs("cs"), dt("dt"), r("r"), s("s"), a("a"), c("c"), p("p");
const ex f = GiNaC::function(f_serial, t, x, y, z);
const ex g = GiNaC::function(g_serial, t, x, y, z);

// Derivatives of f (field 0) and g (field 1) by orders in t, x, y, z.
Der F(int t, int x, int y, int z) {
    // The int parameters hide the global symbols t, x, y and z, so plain orders go into the
    // result. The leading number is the field's position in setup().
    return {0, t, x, y, z};
}
Der G(int t, int x, int y, int z) {
    return {1, t, x, y, z};
}
const Der fx = F(0, 1, 0, 0), fy = F(0, 0, 1, 0), fz = F(0, 0, 0, 1), ft = F(1, 0, 0, 0);
const Der gx = G(0, 1, 0, 0), gy = G(0, 0, 1, 0), gt = G(1, 0, 0, 0);

void setup(TPDE& S, int order, int mfco) {
    std::vector<ex> fields{f, g};
    S.allocate(fields, order, mfco, t, x, y, z);
}

struct DiffCase {
    const char* name;
    int order, mfco;
    // Contents are written as abs_term, then linear entries as derivative and coefficient, then
    // products as two derivatives and a coefficient.
    Content before;
    int dir;
    Content after;
};

// A step raises a derivative by one order and differentiates its coefficient by the chain rule.
// For f * g * f_xy with order 2, f_xxy has order 3 and goes, while g * f_x * f_xy and f * g_x *
// f_xy count 1 + 2 = 3 and stay under mfco 3, not under 2. In a product, differentiating the
// coefficient would give three derivatives, so just the shifts remain: cs * g_t^2 gives 2 * cs *
// g_tx * g_t. For f_y * g_tx along y they count 2 + 2 and 1 + 3.
const DiffCase diff_cases[] = {
    {"abs_term only",
     2,
     2,
     {cs * pow(f, 2) * g, {}, {}},
     1,
     {0, {{fx, 2 * cs* f* g}, {gx, cs* pow(f, 2)}}, {}}},
    {"a(f) f_x gives a f_xx + a'(f) f_x^2",
     2,
     2,
     {0, {{fx, pow(f, 2) + cs* f}}, {}},
     1,
     {0, {{F(0, 2, 0, 0), pow(f, 2) + cs* f}}, {{fx, fx, 2 * f + cs}}}},
    {"a second x step at order 2, mfco 2 leaves nothing",
     2,
     2,
     {0, {{F(0, 2, 0, 0), pow(f, 2) + cs* f}}, {{fx, fx, 2 * f + cs}}},
     1,
     {}},
    {"top-order linear: shift dropped, chain rule within mfco",
     2,
     3,
     {0, {{F(0, 1, 1, 0), f* g}}, {}},
     1,
     {0, {}, {{F(0, 1, 1, 0), fx, g}, {F(0, 1, 1, 0), gx, f}}}},
    {"top-order linear with order = mfco: nothing", 2, 2, {0, {{F(0, 1, 1, 0), f* g}}, {}}, 1, {}},
    {"square of a first-order derivative",
     4,
     4,
     {0, {}, {{gt, gt, cs}}},
     1,
     {0, {}, {{G(1, 1, 0, 0), gt, 2 * cs}}}},
    {"square of a second-order derivative: nothing",
     4,
     4,
     {0, {}, {{F(0, 1, 1, 0), F(0, 1, 1, 0), cs}}},
     1,
     {}},
    {"product of orders 1 and 3: nothing", 4, 4, {0, {}, {{fx, G(0, 1, 1, 1), cs}}}, 1, {}},
    {"product of orders 1 and 2: both shifts",
     4,
     4,
     {0, {}, {{fy, G(1, 1, 0, 0), cs}}},
     2,
     {0, {}, {{F(0, 0, 2, 0), G(1, 1, 0, 0), cs}, {fy, G(1, 1, 1, 0), cs}}}},
    {"direction 0 is t", 2, 2, {0, {{fx, cs}}, {}}, 0, {0, {{F(1, 1, 0, 0), cs}}, {}}},
    {"direction 7 is t", 2, 2, {0, {{fx, cs}}, {}}, 7, {0, {{F(1, 1, 0, 0), cs}}, {}}},
    {"direction 2 is y", 2, 2, {0, {{fx, cs}}, {}}, 2, {0, {{F(0, 1, 1, 0), cs}}, {}}},
    {"direction 3 is z", 2, 2, {0, {{fx, cs}}, {}}, 3, {0, {{F(0, 1, 0, 1), cs}}, {}}},
    {"all parts at once",
     2,
     3,
     {dt * f, {{gy, g* f}}, {{fx, gy, cs}, {ft, ft, dt}}},
     2,
     {0,
      {{fy, dt}, {G(0, 0, 2, 0), g* f}},
      {{gy, gy, f},
       {fy, gy, g}, // chain rule of g f
       {F(0, 1, 1, 0), gy, cs},
       {fx, G(0, 0, 2, 0), cs}, // shifted product
       {F(1, 0, 1, 0), ft, 2 * dt}}}},
};

TEST(DiffWorker, Cases) {
    for (const DiffCase& k : diff_cases) {
        SCOPED_TRACE(k.name);
        TPDE S;
        setup(S, k.order, k.mfco);
        fill(S, k.before);
        S.diff_worker(k.dir);
        expect_content(S, k.after);
    }
}

TEST(DiffWorker, TogglesAndKeepsTheOldStateInTheOtherBuffer) {
    TPDE S;
    setup(S, 2, 2);
    lin(S, fx) = cs;
    const bool before = S.current;
    S.diff_worker(1);
    EXPECT_NE(S.current, before);
    EXPECT_TRUE(same(S.linear[S.other()][flat(S, fx)], cs));
    // The coefficient cs moved on to f_xx and, being constant, left nothing behind. A reference
    // into the buffer taken before the call would now point at the old state.
    EXPECT_TRUE(S.linear[S.buf()][flat(S, fx)].is_zero());
}

// The truncated derivative of the expansion is what eat() keeps of the
// derivative of its raw expression.
TEST(DiffWorker, AgreesWithDifferentiatingTheRawExpression) {
    struct Orders {
        int order, mfco;
    };
    for (Orders o : {Orders{2, 2}, Orders{2, 3}, Orders{3, 4}}) {
        for (int dir : {0, 1, 2, 3}) {
            SCOPED_TRACE("order " + std::to_string(o.order) + " mfco " + std::to_string(o.mfco) +
                         " dir " + std::to_string(dir));
            TPDE S, T;
            setup(S, o.order, o.mfco);
            setup(T, o.order, o.mfco);
            const ex E = cs * f * pow(g, 2) + pow(f, 2) * der(S, fx) + g * der(S, ft) * der(S, gx) +
                         dt * der(S, F(0, 2, 0, 0)) / (1 + f) + cs * pow(der(S, fx), 2) +
                         der(S, fy) * der(S, G(1, 1, 0, 0)) +
                         g * der(S, G(0, 1, 1, 0)) * der(S, fz) + f * der(S, G(0, 0, 1, 1));
            S.eat(E);
            const symbol& v = dir == 1 ? x : dir == 2 ? y : dir == 3 ? z : t;
            // Must run before diff_worker, which changes what S.raw() returns. One differentiation
            // raises an order to at most order + 1, which eat drops, so no derivative of order + 2
            // can slip into a coefficient of T.
            T.eat(S.raw().diff(v).expand());
            S.diff_worker(dir);
            expect_same_store(S, T);
        }
    }
}

// Stores over one layout share what diff_worker remembers of a coefficient,
// so what it gives must not depend on what was differentiated before: in
// another direction or under another mfco. The second field does not depend
// on z, so its chain-rule part differs by direction.
TEST(DiffWorker, CoefficientsMetAgainInOtherDirections) {
    // The last argument is the parameter cs instead of z, so this field's z derivatives are 0.
    const ex h = GiNaC::function(g_serial, t, x, y, cs);
    std::vector<ex> fields{f, h};
    // Every coefficient by its place: abs_term, linear by -1 - flat index,
    // products by pair key (raw() would hide a product with a derivative 0).
    using Coefficients = std::map<int64_t, ex>;
    auto derivative = [&](int mfco, int dir) {
        TPDE S;
        S.allocate(fields, 3, mfco, t, x, y, z);
        S.eat(pow(h, 2) * f * der(S, fx) + (cs + f) * h * der(S, G(1, 0, 0, 0)) +
              f * der(S, fy) * der(S, G(0, 1, 0, 0)));
        S.diff_worker(dir);
        // The three kinds of key cannot collide: pair keys are 0 or more, linear keys run
        // downwards from -1 (flat index 5 becomes -6), and INT64_MIN lies far below those.
        Coefficients c{{INT64_MIN, S.abs_term}};
        for (const Derivative& d : S.walk())
            if (!S.linear[S.buf()][d.i].is_zero())
                c[-1 - d.i] = S.linear[S.buf()][d.i];
        for (const auto& [key, v] : S.products[S.buf()])
            if (!v.is_zero())
                c[key] = v;
        return c;
    };
    auto same_coefficients = [](const Coefficients& a, const Coefficients& b) {
        if (a.size() != b.size())
            return false;
        // With equal sizes, finding each key of a in b shows that the key sets are the same.
        for (const auto& [key, v] : a)
            if (!b.count(key) || !same(v, b.at(key)))
                return false;
        return true;
    };
    struct Run {
        int mfco, dir;
    };
    const Run runs[] = {{4, 1}, {4, 0}, {4, 3}, {4, 2}, {2, 3}, {2, 1}, {3, 0}};
    // each on a layout of its own: nothing remembered
    std::vector<Coefficients> alone;
    for (const Run& r : runs)
        alone.push_back(derivative(r.mfco, r.dir));
    TPDE keep; // one layout for the rest of the test
    // This has to come after the loop above. Once a store holds the shared layout, later runs
    // start with what earlier ones remembered, and the results in alone would no longer be
    // independent.
    keep.allocate(fields, 3, 4, t, x, y, z);
    // In the second pass each combination of mfco and direction has been met before.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < std::size(runs); ++k) {
            SCOPED_TRACE("mfco " + std::to_string(runs[k].mfco) + " dir " +
                         std::to_string(runs[k].dir));
            EXPECT_TRUE(same_coefficients(derivative(runs[k].mfco, runs[k].dir), alone[k]));
        }
}

TEST(Diff, RepeatsDiffWorkerAndDoesNothingForNoSteps) {
    const Content start{cs * f, {{fx, f * g}}, {{ft, gx, dt}}};
    for (int n : {0, -1}) {
        TPDE S;
        setup(S, 3, 3);
        fill(S, start);
        const bool before = S.current;
        S.diff(1, n);
        EXPECT_EQ(S.current, before);
        expect_content(S, start);
    }
    TPDE S, T;
    setup(S, 3, 3);
    setup(T, 3, 3);
    fill(S, start);
    fill(T, start);
    S.diff(2, 2);
    T.diff_worker(2);
    T.diff_worker(2);
    // Two steps toggle twice, so the active buffer is the one that held the start; the other one
    // holds the first derivative, not the start.
    EXPECT_EQ(S.current, T.current);
    expect_same_store(S, T);
}

struct ReplaceCase {
    const char* name;
    Content before;
    Der d;
    Content R;
    bool replaced;
    Content after;
};

// Putting r + s * g_x for f_x into c * f_x^2 gives c * r^2 + 2 * c * r * s * g_x + c * s^2 *
// g_x^2, one part for each kind of entry. The two cross cases differ in where D stands in the
// sorted key: f_x has flat index 3, g_x 84 and g_y 90. In the last case a * f_x becomes a * r + a
// * s * f_x, and the f_x that came from R stays.
const ReplaceCase replace_cases[] = {
    {"a derivative that occurs nowhere",
     {cs, {{gx, cs}}, {{ft, gy, dt}}},
     fx,
     {r + s, {{gt, s}}, {}},
     false,
     {cs, {{gx, cs}}, {{ft, gy, dt}}}},
    {"only a square: Q R^2, truncated",
     {0, {}, {{fx, fx, c}}},
     fx,
     {r, {{gx, s}}, {}},
     true,
     {c * pow(r, 2), {{gx, 2 * c* r* s}}, {{gx, gx, c* pow(s, 2)}}}},
    {"cross product whose partner has the smaller flat index",
     {0, {}, {{fx, gx, c}}},
     gx,
     {r, {}, {}},
     true,
     {0, {{fx, c* r}}, {}}},
    {"cross product whose partner has the larger flat index",
     {0, {}, {{fx, gy, c}}},
     fx,
     {r, {}, {}},
     true,
     {0, {{gy, c* r}}, {}}},
    {"3 f_x + 2 f_x g_x by r",
     {0, {{fx, 3}}, {{fx, gx, 2}}},
     fx,
     {r, {}, {}},
     true,
     {3 * r, {{gx, 2 * r}}, {}}},
    {"linear term by an expansion with a product",
     {0, {{fx, a}}, {}},
     fx,
     {r, {{gt, s}}, {{gt, gx, p}}},
     true,
     {a * r, {{gt, a* s}}, {{gt, gx, a* p}}}},
    {"R holding D itself: replaced once",
     {0, {{fx, a}}, {}},
     fx,
     {r, {{fx, s}}, {}},
     true,
     {a * r, {{fx, a* s}}, {}}},
};

TEST(ReplaceDerByExpr, Cases) {
    for (const ReplaceCase& k : replace_cases) {
        SCOPED_TRACE(k.name);
        TPDE S, R;
        setup(S, 2, 2);
        setup(R, 2, 2);
        fill(S, k.before);
        fill(R, k.R);
        const bool before = S.current;
        EXPECT_EQ(S.replace_der_by_expr(k.d.q, k.d.t, k.d.x, k.d.y, k.d.z, R), k.replaced);
        // Unlike diff_worker, the replacement leaves its result in the same active buffer.
        EXPECT_EQ(S.current, before);
        expect_content(S, k.after);
        // R is an input only and must come out as it went in.
        expect_content(R, k.R);
    }
}

// With R free of D, the replacement is the truncation of the substituted
// raw expression.
TEST(ReplaceDerByExpr, AgreesWithSubstitutingTheRawExpression) {
    TPDE S, R, T;
    setup(S, 2, 3);
    setup(R, 2, 3);
    setup(T, 2, 3);
    const ex D = der(S, gx);
    S.eat(cs * f + (f + g) * D + dt * pow(D, 2) + g * D * der(S, fx) + D * der(S, F(0, 1, 1, 0)) +
          cs * D * der(S, ft) + der(S, fy) * der(S, gt));
    // g_x is absent here on purpose: the store replaces D once, and only without D in R is the
    // result free of it.
    R.eat(r * g + s * der(S, fx) + p * der(S, G(0, 0, 2, 0)) + f * der(S, fx) * der(S, gt) +
          der(S, ft) * der(S, fy));
    // T has to be filled before S changes, as it starts from S.raw(). The substitution is exact,
    // and eat then truncates it to order 2 and mfco 3.
    T.eat(S.raw().subs(D == R.raw()).expand());
    EXPECT_TRUE(S.replace_der_by_expr(gx.q, gx.t, gx.x, gx.y, gx.z, R));
    expect_same_store(S, T);
}

} // namespace
