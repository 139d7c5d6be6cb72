// Substitution of a field inside the coefficients by an expansion.
#include <functional>
#include <string>

#include "tests/store_transform_fixture.h"

using GiNaC::ex;
using GiNaC::pow;
using GiNaC::symbol;

namespace {

// Registered during static initialisation. The serials must be defined before f and v further
// down, since objects in one file are initialised from top to bottom.
const unsigned f_serial = GiNaC::function::register_new(GiNaC::function_options("tsf0", 4));
const unsigned v_serial = GiNaC::function::register_new(GiNaC::function_options("tsf1", 4));

symbol t("t"), x("x"), y("y"), z("z");
symbol cs("cs"), dt("dt"), r("r"), s("s"), c0("c0"), c1("c1"), c2("c2");
const ex f = GiNaC::function(f_serial, t, x, y, z);
const ex v = GiNaC::function(v_serial, t, x, y, z);

// Derivatives of f (field 0) and v (field 1).
const Der fx{0, 0, 1, 0, 0}, ft{0, 1, 0, 0, 0}, vx{1, 0, 1, 0, 0}, fxy{0, 0, 1, 1, 0};

// f gets index 0 and v index 1, which the Der constants above rely on. Stores that are combined or
// compared in a test are set up alike.
void setup(TPDE& S, int order = 2, int mfco = 2) {
    std::vector<ex> fields{f, v};
    S.allocate(fields, order, mfco, t, x, y, z);
}

// Googletest allows only one capture of stdout at a time, so run must not start its own.
std::string capture(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// Every coefficient is in expanded normal form.
void expect_normalised(const TPDE& S) {
    // is_equal compares structure, so this checks the form of a coefficient and not just its
    // value: one that is equal but not expanded fails.
    auto check = [](const ex& c) { EXPECT_TRUE(c.is_equal(c.normal().expand())) << c; };
    check(S.abs_term);
    S.for_each_derivative([&](const Derivative& d) { check(S.linear[S.buf()][d.i]); });
    for (const auto& kv : S.products[S.buf()])
        check(kv.second);
}

// before and after describe the store S, and R is the expansion put in place of v. A Content lists
// the free term, the linear coefficients and the products.
struct SubsCase {
    const char* name;
    Content before;
    Content R;
    Content after;
};

// In the third case v^2 becomes (r + s*f_x)^2 = r^2 + 2*r*s*f_x + s^2*f_x^2, and v*f_x^2 becomes
// r*f_x^2 + s*f_x^3. The cubic term is dropped, which leaves s^2 + r at f_x^2.
const SubsCase subs_cases[] = {
    {"v only in abs_term, first power",
     {c0 + c1 * v, {{ft, cs}}, {}},
     {r, {{fx, s}}, {}},
     {c0 + c1 * r, {{ft, cs}, {fx, c1* s}}, {}}},
    {"c0 + c2 v^2 at a derivative, R = r",
     {0, {{fx, c0 + c2* pow(v, 2)}}, {}},
     {r, {}, {}},
     {0, {{fx, c0 + c2* pow(r, 2)}}, {}}},
    {"powers of R are truncated",
     {pow(v, 2), {}, {{fx, fx, v}}},
     {r, {{fx, s}}, {}},
     {pow(r, 2), {{fx, 2 * r* s}}, {{fx, fx, pow(s, 2) + r}}}},
    {"coefficients normalised",
     {v / (1 + f), {{vx, v* v / (r + 1)}}, {}},
     {r + 1, {{ft, s}}, {}},
     {(r + 1) / (1 + f), {{vx, r + 1}, {ft, s / (1 + f)}}, {{ft, vx, 2 * s}}}},
};

TEST(SubsPolynomial3, Cases) {
    for (const SubsCase& k : subs_cases) {
        SCOPED_TRACE(k.name);
        TPDE S, R;
        setup(S);
        setup(R);
        fill(S, k.before);
        fill(R, k.R);
        const bool before = S.current;
        S.subs_polynomial3(v, R);
        // The result is built in the other buffer, which then becomes the current one. R must keep
        // its content, as checked below.
        EXPECT_NE(S.current, before);
        expect_content(S, k.after);
        expect_content(R, k.R);
        expect_normalised(S);
    }
}

TEST(SubsPolynomial3, WithoutVChangesNothing) {
    TPDE S, R;
    setup(S);
    setup(R);
    // The derivative v_x does not count as an occurrence of v: only v itself inside a coefficient
    // does. So the driver does not even start an iteration, and the buffers are not switched.
    const Content start{cs * f, {{fx, dt}}, {{fx, vx, f}}};
    fill(S, start);
    fill(R, {r, {}, {}});
    const bool before = S.current;
    EXPECT_EQ(capture([&] { S.subs_polynomial(v, R, 3); }), "");
    EXPECT_EQ(capture([&] { S.subs_polynomial3(v, R); }), "");
    EXPECT_EQ(S.current, before);
    expect_content(S, start);
}

// The store itself as R: the old expansion is used throughout.
TEST(SubsPolynomial3, RMayBeTheStoreItself) {
    TPDE S;
    setup(S);
    fill(S, {f + cs * v, {{fx, dt}}, {}});
    // Each v is replaced once by f + cs*v + dt*f_x. The free term becomes f + cs*f + cs^2*v, so v
    // is still there afterwards, and f_x gains cs*dt.
    S.subs_polynomial3(v, S);
    expect_content(S, {f + cs * f + pow(cs, 2) * v, {{fx, dt + cs * dt}}, {}});
}

TEST(SubsPolynomial3, RefusesNegativeAndTooHighDegrees) {
    struct Refusal {
        const char* name;
        Content before;
        const char* lines;
    };
    // The degrees are taken over the whole store: in the first case -1 comes from the free term
    // and 1 from the coefficient of f_x. The second is just one above the limit of 100.
    const Refusal cases[] = {
        {"v in a denominator", {1 / v, {{fx, v}}, {}}, "ldeg: -1\nhdeg: 1 max_hdeg: 100\n"},
        {"degree 101", {pow(v, 101), {}, {}}, "ldeg: 0\nhdeg: 101 max_hdeg: 100\n"},
    };
    const std::string head =
        "subs_polynomial3 error: incorrect degrees of polynomials to work with\n";
    for (const Refusal& k : cases) {
        SCOPED_TRACE(k.name);
        TPDE S, R;
        setup(S);
        setup(R);
        fill(S, k.before);
        fill(R, {r, {}, {}});
        const bool before = S.current;
        EXPECT_EQ(capture([&] { S.subs_polynomial3(v, R); }), head + k.lines);
        // A refusal comes before any switch of buffers, so the store stays as it was.
        EXPECT_EQ(S.current, before);
        expect_content(S, k.before);
        // The driver keeps seeing v and repeats the refusal in every iteration.
        std::string want;
        for (int n = 1; n <= 100; ++n)
            want += "subs_polynomial it " + std::to_string(n) + "\n" + head + k.lines;
        EXPECT_EQ(capture([&] { S.subs_polynomial(v, R, 3); }), want);
        expect_content(S, k.before);
    }
}

TEST(SubsPolynomial, DriverStopsOnceVIsGone) {
    TPDE S, R;
    setup(S);
    setup(R);
    fill(S, {pow(v, 3) + f, {}, {}});
    fill(R, {r, {}, {}});
    // One pass replaces all powers of v, here v^3 by r^3, and the driver looks for v again before
    // it announces another iteration.
    EXPECT_EQ(capture([&] { S.subs_polynomial(v, R, 3); }), "subs_polynomial it 1\n");
    expect_content(S, {pow(r, 3) + f, {}, {}});
}

// R holding v itself: v never goes away.
TEST(SubsPolynomial, DriverRunsAtMostOneHundredIterations) {
    TPDE S, R;
    setup(S, 1, 1);
    setup(R, 1, 1);
    fill(S, {v, {}, {}});
    fill(R, {cs * v, {}, {}});
    std::string want;
    for (int n = 1; n <= 100; ++n)
        want += "subs_polynomial it " + std::to_string(n) + "\n";
    EXPECT_EQ(capture([&] { S.subs_polynomial(v, R, 3); }), want);
    // Each pass turns v into cs*v, so the power of cs counts the passes that were carried out.
    expect_content(S, {pow(cs, 100) * v, {}, {}});
}

TEST(SubsPolynomial, UnknownVersionChangesNothing) {
    TPDE S, R;
    setup(S);
    setup(R);
    const Content start{v, {{fx, cs}}, {}};
    fill(S, start);
    fill(R, {r, {}, {}});
    std::string want;
    // An unknown version replaces nothing, so v remains and the message is repeated until the
    // limit of 100 iterations.
    for (int n = 1; n <= 100; ++n)
        want +=
            "subs_polynomial it " + std::to_string(n) + "\nsubs_polynomial: unknown version 4\n";
    EXPECT_EQ(capture([&] { S.subs_polynomial(v, R, 4); }), want);
    expect_content(S, start);
}

// The three variants truncate alike, so they agree on a store with v in
// every kind of coefficient and an R with derivatives and products.
TEST(SubsPolynomial, VariantsAgree) {
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        TPDE S, R, W;
        setup(S, 2, 3);
        setup(R, 2, 3);
        setup(W, 2, 3);
        // The last term has combined order 1 + 2 = 3 and just fits the mfco of 3 set above.
        const ex E = cs * f + dt * v + pow(v, 2) * f + (v + f) * der(S, fx) +
                     pow(v, 2) * der(S, vx) + v * der(S, fx) * der(S, ft) +
                     dt * der(S, fx) * der(S, fxy);
        const ex ER = r * f + s * der(S, fx) + der(S, ft) * der(S, fx);
        S.eat(E);
        R.eat(ER);
        // W is the reference: v is replaced in the plain expression, and only then is the result
        // sorted into a store. Terms a store cannot hold have to be lost alike on both ways.
        W.eat(E.subs(v == ER).expand());
        const std::string out = capture([&] { S.subs_polynomial(v, R, version); });
        EXPECT_EQ(out,
                  version == 2 ? "subs_polynomial it 1\n0D\n1D\n2D\n" : "subs_polynomial it 1\n");
        // v is const, so degree is given a copy. Degree 0 means that no v is left.
        ex w = v;
        EXPECT_EQ(S.degree(w), 0);
        expect_same_store(S, W);
    }
}

TEST(SubsPolynomial3Worker, Cases) {
    struct WorkerCase {
        const char* name;
        ex c;
        bool ok;
        ex after;
        const char* lines;
    };
    const std::string head =
        "subs_polynomial3_worker error: incorrect degrees of polynomials to work with\n";
    const WorkerCase cases[] = {
        {"free of v", c0 + f, true, c0 + f, ""},
        {"degree 2", c0 + c1 * v + c2 * pow(v, 2), true, c0, ""},
        {"degree 3", c0 + pow(v, 3), false, c0 + pow(v, 3), "ldeg: 0\nhdeg: 3\n"},
        {"denominator", c0 / v, false, c0 / v, "ldeg: -1\nhdeg: -1\n"},
    };
    // R is allocated but never filled, so its expansion is 0 and replacing v leaves only the part
    // free of v: c0 + c1*v + c2*v^2 becomes c0.
    TPDE R;
    setup(R);
    for (const WorkerCase& k : cases) {
        SCOPED_TRACE(k.name);
        TPDE S;
        setup(S);
        // The worker changes its argument in place, so it gets a copy. Its limit is degree 2, far
        // below that of subs_polynomial3, and a refused coefficient comes back unchanged.
        ex c = k.c;
        bool ok = true;
        const std::string out = capture([&] { ok = S.subs_polynomial3_worker(v, R, c); });
        EXPECT_EQ(ok, k.ok);
        EXPECT_EQ(out, k.ok ? std::string() : head + k.lines);
        EXPECT_TRUE(same(c, k.after)) << c;
    }
}

} // namespace
