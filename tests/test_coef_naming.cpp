// Coefficient naming: polynomial form in the variables with coefficient
// symbols for the composite parts.
#include <string>

#include "tests/store_transform_fixture.h"

using GiNaC::ex;
using GiNaC::pow;
using GiNaC::symbol;

namespace {

const unsigned rho_serial = GiNaC::function::register_new(GiNaC::function_options("tcf0", 4));
const unsigned u_serial = GiNaC::function::register_new(GiNaC::function_options("tcf1", 4));

symbol t("t"), x("x"), y("y"), z("z");
symbol cs("cs"), dt("dt");
const ex rho = GiNaC::function(rho_serial, t, x, y, z);
const ex u = GiNaC::function(u_serial, t, x, y, z);
// Stand-ins, in an expected form, for the coefficient symbols in the order
// they are created.
symbol n0("n0"), n1("n1"), n2("n2"), n3("n3"), n4("n4");
const ex placeholders[] = {n0, n1, n2, n3, n4};

std::string name_of(const ex& s) {
    return GiNaC::ex_to<symbol>(s).get_name();
}

// list holds, from position first on, exactly the definitions named[k] under
// the names prefix + (start + k); returns form with those symbols put in.
ex expect_definitions(const GiNaC::lst& list, size_t first, const std::string& prefix, int start,
                      const std::vector<ex>& named, const ex& form) {
    EXPECT_EQ(list.nops(), first + named.size());
    GiNaC::exmap put;
    for (size_t k = 0; k < named.size() && first + k < list.nops(); ++k) {
        const ex rel = list.op(first + k);
        EXPECT_TRUE(GiNaC::is_a<symbol>(rel.lhs()));
        EXPECT_EQ(name_of(rel.lhs()), prefix + std::to_string(start + int(k)));
        EXPECT_TRUE(same(rel.rhs(), named[k])) << rel.rhs() << " against " << named[k];
        put[placeholders[k]] = rel.lhs();
    }
    return form.subs(put);
}

struct NamingCase {
    const char* name;
    ex e;
    int start;
    std::vector<ex> named; // definitions in the order of creation
    ex form;               // the named form, placeholders for the symbols
};

TEST(ReplaceCoefsExpression, Cases) {
    const ex A = cs + 1, B = 2 * cs, G = cs * dt, H = pow(dt, 2) + 1;
    const NamingCase cases[] = {
        {"depth first, as in A rho + B rho u + G u + H",
         A * rho + B * rho * u + G * u + H,
         0,
         {B, A, G, H},
         n1 * rho + n0 * rho * u + n2 * u + n3},
        {"zero", 0, 0, {}, 0},
        {"a number", ex(-1) / 2, 0, {}, ex(-1) / 2},
        {"a single symbol", cs, 0, {}, cs},
        {"a number times a variable", 3 * rho, 0, {}, 3 * rho},
        {"a composite factor of a variable", dt * pow(cs, 2) * rho, 5, {pow(cs, 2) * dt}, n0 * rho},
        {"the negative power first", A / rho + B * rho, 0, {A, B}, n0 / rho + n1 * rho},
        {"-cs", -cs, 0, {-cs}, n0},
        {"2 cs", 2 * cs, 0, {2 * cs}, n0},
        {"a square, expanded", pow(cs + dt, 2), 0, {pow(cs + dt, 2)}, n0},
        {"a variable alone and squared", u + G * pow(u, 2) * rho, 3, {G}, u + n0 * pow(u, 2) * rho},
    };
    std::vector<ex> vars{rho, u};
    for (const NamingCase& k : cases) {
        SCOPED_TRACE(k.name);
        TPDE owner;
        GiNaC::lst list;
        int counter = k.start;
        ex e = k.e;
        owner.replace_coefs_expression(e, counter, vars, list, "a");
        EXPECT_EQ(counter, k.start + int(k.named.size()));
        const ex want = expect_definitions(list, 0, "a", k.start, k.named, k.form);
        EXPECT_TRUE((e - want).expand().is_zero()) << e << " against " << want;
        // Putting the definitions back gives the expression again.
        EXPECT_TRUE(same(e.subs(list), k.e));
    }
}

TEST(ReplaceCoefsExpression, NumberingRunsOnAndSymbolsAreFresh) {
    std::vector<ex> vars{rho};
    TPDE owner;
    GiNaC::lst list;
    int counter = 0;
    ex e1 = (cs + dt) * rho, e2 = cs * dt;
    owner.replace_coefs_expression(e1, counter, vars, list, "a");
    owner.replace_coefs_expression(e2, counter, vars, list, "a");
    EXPECT_EQ(counter, 2);
    ASSERT_EQ(list.nops(), 2u);
    EXPECT_EQ(name_of(list.op(0).lhs()), "a0");
    EXPECT_EQ(name_of(list.op(1).lhs()), "a1");

    // Another prefix with a counter of its own: the same number again, and a
    // symbol of an equal name is still another symbol.
    int other = 0;
    ex e3 = (cs + dt) * rho;
    owner.replace_coefs_expression(e3, other, vars, list, "c1_");
    ex e4 = (cs + dt) * rho;
    int again = 0;
    owner.replace_coefs_expression(e4, again, vars, list, "a");
    ASSERT_EQ(list.nops(), 4u);
    EXPECT_EQ(name_of(list.op(2).lhs()), "c1_0");
    EXPECT_EQ(name_of(list.op(3).lhs()), "a0");
    EXPECT_FALSE(list.op(3).lhs().is_equal(list.op(0).lhs()));
}

// Numbering follows abs_term, the derivative walk, then the pair walk; zero
// coefficients and those that need no name are left alone.
TEST(ReplaceCoefs, NamesTheStoreInWalkOrder) {
    TPDE S;
    std::vector<ex> fields{rho, u};
    S.allocate(fields, 1, 2, t, x, y, z);
    const Der rz{0, 0, 0, 0, 1}, uz{1, 0, 0, 0, 1}, uy{1, 0, 0, 1, 0}, rx{0, 0, 1, 0, 0},
        ux{1, 0, 1, 0, 0}, rt{0, 1, 0, 0, 0};
    fill(S, {cs * dt * rho,
             {{rx, cs + dt}, {uz, 2 * cs}, {uy, dt}, {rz, 0}},
             {{rt, ux, -cs * rho}, {rx, uz, pow(cs, 2)}}});
    const bool before = S.current;
    std::vector<ex> vars{rho, u};
    GiNaC::lst list{cs == 1}; // an earlier entry stays
    int counter = 0;
    S.replace_coefs(counter, vars, list, "a");
    EXPECT_EQ(S.current, before);
    EXPECT_EQ(counter, 5);
    expect_definitions(list, 1, "a", 0, {cs * dt, 2 * cs, cs + dt, pow(cs, 2), -cs}, 0);
    ASSERT_EQ(list.nops(), 6u);
    auto a = [&list](int k) { return list.op(1 + k).lhs(); };
    expect_content(
        S,
        {a(0) * rho, {{uz, a(1)}, {rx, a(2)}, {uy, dt}}, {{rx, uz, a(3)}, {rt, ux, a(4) * rho}}});
    // Structure, not only value: each coefficient is the symbol times its monomial.
    EXPECT_TRUE(lin(S, uz).is_equal(a(1)));
    EXPECT_TRUE(lin(S, uy).is_equal(dt));
}

} // namespace
