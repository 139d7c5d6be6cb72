// LaTeX forms of derivatives and coefficients.
#include <gtest/gtest.h>

#include "models/fields.h"
#include "store/tpde.h"

using GiNaC::ex;
using GiNaC::symbol;

namespace {

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty: it would match at each step and the loop
    // would not end.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// GiNaC's LaTeX of e as the forms show it, argument lists removed.
std::string L(const ex& e) {
    std::ostringstream os;
    os << GiNaC::latex << e;
    return replace_all(replace_all(os.str(), "(t,x,y,z)", ""), "(t,\\x,\\y,\\z)", "");
}

// A base of the fixtures, so their tests can write t, x or a directly. GoogleTest builds a new
// fixture for each test, which gives each test its own symbols.
struct Symbols {
    symbol t{"t"}, x{"x", "\\x"}, y{"y", "\\y"}, z{"z", "\\z"}, o{"o", "\\omega"};
    symbol a{"a"}, b{"b"}, c{"c"};
};

// A store needs only its fields for the derivative forms.
struct DerivativeForms : ::testing::Test, Symbols {
    // The first argument of the derivative forms is an index into fields: 0 is frho and 1 is fu.
    // Symbols is a base and therefore built before the constructor body uses t, x, y and z.
    TPDE p;
    DerivativeForms() { p.fields = {frho(t, x, y, z), fu(t, x, y, z)}; }
};

TEST_F(DerivativeForms, FractionShortAndMultiIndex) {
    // q picks the field; t, x, y and z are the derivative orders. For 2, 1, 0, 1 the orders add up
    // to 4, which gives \partial^4 in the numerator; an order of 1 gets no exponent and an order
    // of 0 no factor. With all orders 0 the first two forms are empty, while the multi-index form
    // still prints its zeros.
    struct Case {
        int q, t, x, y, z;
        std::string fraction, shortform, multi3;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 0, 0, "\\frac{ \\partial \\rho}{\\partial \\x}", "{\\D_x\\rho}",
         "\\D_{(0,1,0,0)}\\rho"},
        {0, 2, 1, 0, 1, "\\frac{ \\partial^4 \\rho}{\\partial t^{2}\\partial \\x\\partial \\z}",
         "{\\D_t^{2}\\D_x\\D_z\\rho}", "\\D_{(2,1,0,1)}\\rho"},
        {0, 1, 2, 0, 0, "\\frac{ \\partial^3 \\rho}{\\partial t\\partial \\x^{2}}",
         "{\\D_t\\D_x^{2}\\rho}", "\\D_{(1,2,0,0)}\\rho"},
        {1, 0, 0, 3, 1, "\\frac{ \\partial^4 \\ou}{\\partial \\y^{3}\\partial \\z}",
         "{\\D_y^{3}\\D_z\\ou}", "\\D_{(0,0,3,1)}\\ou"},
        {1, 0, 0, 0, 0, "", "", "\\D_{(0,0,0,0)}\\ou"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(p.derivative_tex(c.q, c.t, c.x, c.y, c.z), c.fraction);
        EXPECT_EQ(p.derivative_tex_short(c.q, c.t, c.x, c.y, c.z), c.shortform);
        EXPECT_EQ(p.derivative_tex_multiindex(c.q, c.t, c.x, c.y, c.z, 3), c.multi3);
    }
    // The last argument is the number of space directions shown after t. With 1 the index is
    // (2,1), and the orders of y and z are left out although that of z is 1. Outside 1 to 3 the
    // result is empty.
    EXPECT_EQ(p.derivative_tex_multiindex(0, 2, 1, 0, 1, 1), "\\D_{(2,1)}\\rho");
    EXPECT_EQ(p.derivative_tex_multiindex(0, 2, 1, 0, 1, 2), "\\D_{(2,1,0)}\\rho");
    EXPECT_EQ(p.derivative_tex_multiindex(0, 2, 1, 0, 1, 0), "");
    EXPECT_EQ(p.derivative_tex_multiindex(0, 2, 1, 0, 1, 4), "");
}

TEST_F(DerivativeForms, OnlyTheCoordinateArgumentListIsRemoved) {
    // These print as (t,x,y,z) instead of (t,\x,\y,\z), and both spellings of the list must go.
    const symbol pt("t"), px("x"), py("y"), pz("z"); // no LaTeX names
    p.fields = {frho(pt, px, py, pz), frho(x, t, y, z), fmu26(t, x, y, z)};
    EXPECT_EQ(p.derivative_tex_short(0, 1, 0, 0, 0), "{\\D_t\\rho}");
    // The arguments are swapped, so this is not the coordinate list and has to stay visible.
    EXPECT_EQ(p.derivative_tex_short(1, 1, 0, 0, 0), "{\\D_t\\rho(\\x,t,\\y,\\z)}");
    EXPECT_EQ(p.derivative_tex_short(2, 0, 1, 0, 0), "{\\D_x\\mmAA}");
}

TEST(Sign, NegativeNumericOperandOutsideSums) {
    Symbols s;
    BASE base;
    // The answer follows the operands at the top level. -3 * a has the operand -3 and gives true,
    // and so does the sum a - 3. In a * (b - 3) the -3 sits inside a sum that is itself an
    // operand, so the result is false, and a bare -3 has no operands.
    const std::vector<std::pair<ex, bool>> cases = {
        {-3, false},        {-3 * s.a, true},         {3 * s.a, false},
        {s.a, false},       {s.a * (s.b - 3), false}, {s.a - 3, true},
        {-s.a * s.b, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.sign(c.first), c.second) << c.first;
}

struct CoefficientForms : ::testing::Test, Symbols {
    BASE base;
    ex rho = frho(t, x, y, z), u = fu(t, x, y, z);
};

// The one-string and the simple form differ only when a sum has the factor 1.
TEST_F(CoefficientForms, OneStringAndSimpleForms) {
    // Expected sums are printed through L from the same symbols, because the order in which GiNaC
    // prints terms is not fixed and a literal text could fail for no real reason.
    struct Case {
        ex e;
        std::string one, simple;
    };
    // The coefficients 2, 3 and 4 share no factor, so the one-string form shows a leading 1 and
    // the simple form leaves it out. In 6a + 4b the factor 2 is taken out and both forms agree.
    const ex abc = 2 * a + 3 * b + 4 * c;
    const std::vector<Case> cases = {
        {-3, "-3", "-3"},
        {0, "0", "0"},
        {1, "1", "1"},
        {-3 * a, " ( " + L(-3 * a) + " ) ", " ( " + L(-3 * a) + " ) "},
        {(2 * a + 4 * b) / 3, " ( " + L(a + 2 * b) + " ) \\frac{2}{3}",
         " ( " + L(a + 2 * b) + " ) \\frac{2}{3}"},
        {abc, "1( " + L(abc) + " )", "( " + L(abc) + " )"},
        {6 * a + 4 * b, "2( " + L(3 * a + 2 * b) + " )", "2( " + L(3 * a + 2 * b) + " )"},
        {a / o, "\\frac{a}{\\omega}", "\\frac{a}{\\omega}"},
        {2 * a / (3 * o), "\\frac{2  a}{3  \\omega}", "\\frac{2  a}{3  \\omega}"},
        {2 * rho, "2  \\rho", "2  \\rho"},
        // The gcd works through the fields as well.
        {rho * u * o + rho * u, L(rho * u) + "( " + L(o + 1) + " )",
         L(rho * u) + "( " + L(o + 1) + " )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        EXPECT_EQ(base.factorize_latex(c.e), c.one);
        std::ostringstream os;
        // The x already in the stream shows that the simple form appends to what is there.
        os << "x";
        base.factorize_latex_simple(os, c.e);
        EXPECT_EQ(os.str(), "x" + c.simple);
    }
}

// The formula is opened with $ but not closed, so the caller has to write the closing sign.
TEST_F(CoefficientForms, StreamFormOpensItsFormula) {
    const std::vector<std::pair<ex, std::string>> cases = {
        {-3, "$-3"},
        {-3 * a, "$ ( " + L(-3 * a) + " ) "},
        {(2 * a + 4 * b) / 3, "$ ( " + L(a + 2 * b) + " ) \\frac{2}{3}"},
        {a / o, "$\\frac{a}{\\omega}"},
        {2 * a / (3 * o), "$\\frac{2  a}{3  \\omega}"},
        {6 * a + 4 * b, "$2( " + L(3 * a + 2 * b) + " )"},
        {(6 * a + 4 * b) / o, "$ ( " + L(3 * a + 2 * b) + " ) \\frac{2}{\\omega}"},
    };
    for (const auto& c : cases) {
        std::ostringstream main, defs;
        // n counts the named rests. These sums are short, so nothing goes to defs and n stays 0.
        int n = 0;
        base.factorize_latex(main, defs, c.first, n, "P_");
        EXPECT_EQ(main.str(), c.second) << c.first;
        EXPECT_EQ(defs.str(), "");
        EXPECT_EQ(n, 0);
    }
}

TEST_F(CoefficientForms, StreamFormNamesRestsAboveTenTerms) {
    std::vector<symbol> s;
    ex ten = 0;
    // ten sums a0 to a9, while s also holds a10, which makes eleven. The two sums lie on either
    // side of the limit: ten terms are still written in place.
    for (int k = 0; k < 11; ++k) {
        s.emplace_back("a" + std::to_string(k));
        if (k < 10)
            ten += s.back();
    }
    const ex eleven = ten + s.back();
    std::ostringstream main, defs;
    int n = 0;
    base.factorize_latex(main, defs, ten, n, "P_");
    EXPECT_EQ(main.str(), "$1( " + L(ten) + " )");
    EXPECT_EQ(n, 0);

    // Only main is emptied. The exact match of defs below therefore also proves that the call with
    // ten terms wrote nothing there.
    main.str("");
    base.factorize_latex(main, defs, eleven, n, "P_");
    EXPECT_EQ(n, 1);
    // The rest is replaced by a link to C_1. The label EP_1 here and CP_1 in defs are built from
    // the prefix and the number, and each side links to the other.
    EXPECT_EQ(main.str(), "\\label{EP_1}\n$1{ \\color{darkgreen} \\hyperref[CP_1]{C_{ 1} } }");
    EXPECT_EQ(defs.str(), "\\phantomsection\\label{CP_1}\n${ \\color{darkgreen} "
                          "\\hyperref[EP_1]{C_{ 1}} } = " +
                              L(eleven) + "$ \n \\vskip 1em \n");

    main.str("");
    defs.str("");
    // The counter is raised before it is used, so starting from 4 the labels carry 5.
    n = 4;
    // The factor 2/3 stays in main, and defs gets the bare sum of eleven terms. A fractional
    // factor also takes a different layout from the whole factor 1 above.
    base.factorize_latex(main, defs, 2 * eleven / 3, n, "Q");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(main.str(), " \\phantomsection\\label{EQ5}\n ${ \\color{darkgreen}\\hyperref[CQ5]"
                          "{C_{ 5}}} {\\frac{2}{3}}");
    EXPECT_EQ(defs.str(), "\\phantomsection\\label{CQ5}\n${ \\color{darkgreen} "
                          "\\hyperref[EQ5]{C_{ 5}} } = " +
                              L(eleven) + "$\n\\vskip 1em \n");
}

TEST_F(CoefficientForms, LatexSubsApplyFirst) {
    // a is replaced by 2b before factorising, so the 2 takes part in it, and in a / o it ends up
    // in the numerator.
    base.latex_subs = GiNaC::lst{a == 2 * b};
    EXPECT_EQ(base.factorize_latex(a), "2  b");
    std::ostringstream os;
    base.factorize_latex_simple(os, a / o);
    EXPECT_EQ(os.str(), "\\frac{2  b}{\\omega}");
}

TEST_F(CoefficientForms, FactorizedForm) {
    // In the last case 3 rho / 5 is taken out of (6 a rho + 3 rho) / 5, which leaves 2a + 1.
    const std::vector<std::pair<ex, std::string>> cases = {
        {a * b + a * c, "a( " + L(b + c) + " )"},
        {-3, " ( -3 ) "}, // a negative numeric factor moves into the rest
        {a / o, "\\frac{a}{\\omega}"},
        {(6 * a * rho + 3 * rho) / 5, " ( " + L(2 * a + 1) + " ) \\frac{" + L(3 * rho) + "}{5}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.factorize_latex_v1(c.first), c.second) << c.first;
}

} // namespace
