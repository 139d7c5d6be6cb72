/*
 * Checks the symbolic context and the two symbol tables built from it, through which text is read
 * back into GiNaC expressions. A table ties each name to an object of one particular context, so a
 * read expression can be compared with, and differentiated by, that context's own symbols. Tests
 * therefore build the context first, then the table, and read with that same table.
 */
#include "tools/lbm_local.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

std::string latex(const GiNaC::ex& e) {
    std::ostringstream os;
    os << GiNaC::latex << e;
    return os.str();
}

GiNaC::ex parse(const std::string& text, symbol_table& table) {
    // The false turns off strict mode, so a name absent from the table becomes a new symbol
    // instead of raising an error.
    GiNaC::parser reader(table, false, GiNaC::get_default_reader());
    return reader(text);
}

// pallisor's extra names and how each prints in LaTeX.
const char* const red_symbols[][2] = {
    {"D11", "{\\color{red}{D_{11}}}"}, {"D12", "{\\color{red}{D_{12}}}"},
    {"D13", "{\\color{red}{D_{13}}}"}, {"D21", "{\\color{red}{D_{21}}}"},
    {"D22", "{\\color{red}{D_{22}}}"}, {"D23", "{\\color{red}{D_{23}}}"},
    {"D31", "{\\color{red}{D_{31}}}"}, {"D32", "{\\color{red}{D_{32}}}"},
    {"D33", "{\\color{red}{D_{33}}}"}, {"zeta", "{\\color{red}{\\zeta}}"},
    {"nu", "{\\color{red}{\\nu}}"},
};

} // namespace

TEST(LBMLocal, FieldsAreTheContextsFunctionsOfItsOwnCoordinates) {
    LBM_local c;
    EXPECT_TRUE(c.fun.mu.empty());
    EXPECT_TRUE(c.fun.rho.is_equal(frho(c.t, c.x, c.y, c.z)));
    EXPECT_TRUE(c.fun.w.is_equal(fw(c.t, c.x, c.y, c.z)));
    // A nonzero derivative shows that u is a function of x; a plain symbol would give zero here.
    EXPECT_FALSE(c.fun.u.diff(c.x).is_zero());
    // Another context's fields are other expressions.
    LBM_local other;
    EXPECT_FALSE(c.fun.rho.is_equal(other.fun.rho));
}

TEST(SymbolTable, SizesAndRedSymbols) {
    LBM_local c;
    symbol_table q = quenby_symbol_table(c);
    symbol_table p = pallisor_symbol_table(c);
    // 39 is o, o_1 to o_27, cs, dl, dt, the four coordinates and the four fields: 1 + 27 + 3 + 4 +
    // 4. The 11 red symbols bring the other table to 50.
    EXPECT_EQ(q.size(), 39u);
    EXPECT_EQ(p.size(), 50u);
    for (const auto& [name, tex] : red_symbols) {
        EXPECT_EQ(q.count(name), 0u) << name;
        // Must stop the test on failure, because p[name] below would insert a missing name with
        // the value 0.
        ASSERT_EQ(p.count(name), 1u) << name;
        ASSERT_TRUE(GiNaC::is_a<GiNaC::symbol>(p[name])) << name;
        EXPECT_EQ(GiNaC::ex_to<GiNaC::symbol>(p[name]).get_name(), name);
        EXPECT_EQ(latex(p[name]), tex) << name;
    }
    // Everything quenby knows, pallisor knows as the same object.
    for (const auto& [name, value] : q)
        EXPECT_TRUE(p.at(name).is_equal(value)) << name;
}

// Each name read through quenby's table, and what it must be.
TEST(SymbolTable, NamesReadBackAsTheContextsObjects) {
    LBM_local c;
    symbol_table table = quenby_symbol_table(c);
    struct Case {
        const char* text;
        GiNaC::ex expected;
    };
    // The names count from 1 and the array from 0, so o_27 is omega_k[26].
    const Case cases[] = {
        {"o", c.omega},
        {"o_1", c.omega_k[0]},
        {"o_27", c.omega_k[26]},
        {"cs", c.cs},
        {"dl", c.dl},
        {"dt", c.dt},
        {"t", c.t},
        {"x", c.x},
        {"y", c.y},
        {"z", c.z},
        {"rho*u", c.fun.rho * c.fun.u},
        {"v+w", c.fun.v + c.fun.w},
    };
    for (const Case& k : cases) {
        const GiNaC::ex e = parse(k.text, table);
        // is_zero looks only at the expression as it stands, hence the difference is expanded
        // first.
        EXPECT_TRUE((e - k.expected).expand().is_zero()) << k.text << " read as " << e;
    }
    EXPECT_EQ(latex(parse("o", table)), "\\omega");
    EXPECT_EQ(latex(parse("o_12", table)), "\\omega_{12}");
    // Built from the context's own fields, a read product depends on its x.
    EXPECT_FALSE(parse("rho*u", table).diff(c.x).is_zero());
}

TEST(SymbolTable, UnknownNameIsAFreshPlainSymbol) {
    LBM_local c;
    symbol_table q = quenby_symbol_table(c);
    const GiNaC::ex zeta = parse("zeta", q);
    ASSERT_TRUE(GiNaC::is_a<GiNaC::symbol>(zeta));
    EXPECT_EQ(GiNaC::ex_to<GiNaC::symbol>(zeta).get_name(), "zeta");
    EXPECT_EQ(latex(zeta), "\\zeta");
    EXPECT_FALSE(zeta.is_equal(parse("zeta", q))); // another parser, another symbol
    EXPECT_EQ(latex(parse("a0", q)), "a0");
    EXPECT_EQ(q.size(), 39u); // the table is not changed by reading
}
