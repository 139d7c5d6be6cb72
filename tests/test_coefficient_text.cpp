// The coefficient text the readers accept: its language, its bounds and the
// cost estimate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/coefficient_text.h"

namespace {

using GiNaC::ex;
using GiNaC::symbol;

// For example, nested(2) is "((o))". The tests use it on both sides of the nesting bound: 32
// levels are read, 33 are refused.
std::string nested(int depth) {
    return std::string(size_t(depth), '(') + "o" + std::string(size_t(depth), ')');
}

// (1+o_0)*(1+o_1)*...: 2^count terms once expanded.
std::string product_of_binomials(int count) {
    // For example, a count of 2 gives "(1+o_0)*(1+o_1)". The text grows linearly while its
    // expansion doubles with each factor.
    std::string text;
    for (int k = 0; k < count; ++k)
        text += (k ? "*" : "") + std::string("(1+o_") + std::to_string(k) + ")";
    return text;
}

// GiNaC tells symbols apart by identity, not by name. The parser's table and the expected values
// must therefore come from the same Names object, or equal-looking expressions would differ.
struct Names {
    symbol o{"o"}, dl{"dl"}, dt{"dt"}, cs{"cs"}, rho{"rho"}, u{"u"};
    GiNaC::symtab table() const {
        return {{"o", o}, {"dl", dl}, {"dt", dt}, {"cs", cs}, {"rho", rho}, {"u", u}};
    }
};

// Expanding is enough for sums of monomials, negative and fractional powers included. Fractions
// with different sums below the line are not brought to a common denominator here.
bool same(const ex& a, const ex& b) {
    return (a - b).expand().is_zero();
}

} // namespace

// What the writers print is read back to the value it was printed from.
TEST(CoefficientText, ReadsWhatTheWritersWrite) {
    const Names n;
    GiNaC::parser names(n.table());
    const symbol a0("a0"), c0_12("c0_12");
    struct Case {
        std::string text;
        ex value;
    };
    // Some cases fix precedence and bounds: "-2^2" is -4 because the power binds before the sign,
    // and (o^4)^(-16) reaches exponent -64, the last one allowed. An even number of minus signs
    // cancels and an odd number leaves one.
    const std::vector<Case> cases = {
        // a generated coefficient file as written
        {"-3/2*dt^(-1)*dl^2*rho*u^2+1/2*dt^(-1)*dl^2*rho-1/2*dt^(-1)*cs^2*dl^2*rho",
         -ex(3) / 2 * GiNaC::pow(n.dt, -1) * GiNaC::pow(n.dl, 2) * n.rho * GiNaC::pow(n.u, 2) +
             ex(1) / 2 / n.dt * GiNaC::pow(n.dl, 2) * n.rho -
             ex(1) / 2 / n.dt * GiNaC::pow(n.cs, 2) * GiNaC::pow(n.dl, 2) * n.rho},
        {"sqrt(cs)*rho", GiNaC::sqrt(n.cs) * n.rho},
        {"o^(3/2)-o^(-1/2)", GiNaC::pow(n.o, ex(3) / 2) - GiNaC::pow(n.o, ex(-1) / 2)},
        {"o^2/dl^3", GiNaC::pow(n.o, 2) / GiNaC::pow(n.dl, 3)},
        {"o^-1 + 2*-o - -u", 1 / n.o - 2 * n.o + n.u},
        {"-2^2", -4},
        {" ( 1 + o ) ^ 2 ", GiNaC::pow(1 + n.o, 2)},
        {"0.5*o", GiNaC::numeric("0.5") * n.o},
        {"1.5e3*o", GiNaC::numeric("1500.0") * n.o},
        {"(o^8)^8", GiNaC::pow(n.o, 64)},
        {"(o^4)^(-16)", GiNaC::pow(n.o, -64)},
        // a chain of signs folds, however long
        {std::string(200000, '-') + "o", n.o},
        {std::string(200001, '-') + "o", -n.o},
        {nested(32), n.o},
    };
    for (const Case& c : cases) {
        ex value;
        std::string reason;
        // Only the first 80 characters are shown on failure, as some of the texts have 200000.
        EXPECT_TRUE(coefficient_text::parse(c.text, names, value, reason))
            << c.text.substr(0, 80) << ": " << reason;
        EXPECT_TRUE(same(value, c.value)) << c.text.substr(0, 80) << " read as " << value;
    }

    // The symbols of a symbolic run are not in the table: each name is one
    // symbol for every text read through the same parser.
    ex first, second;
    std::string reason;
    ASSERT_TRUE(coefficient_text::parse("a0*c0_12", names, first, reason)) << reason;
    ASSERT_TRUE(coefficient_text::parse("c0_12-a0", names, second, reason)) << reason;
    // The parser adds names it did not know to its own table; the symbols are fetched from there
    // because the local a0 and c0_12 are different symbols.
    const ex a0_read = names.get_syms()["a0"], c0_12_read = names.get_syms()["c0_12"];
    EXPECT_TRUE(same(first, a0_read * c0_12_read));
    EXPECT_TRUE(same(second, c0_12_read - a0_read));
    EXPECT_FALSE(first.has(a0)) << "a fresh symbol, not one of the same name made elsewhere";

    // The second argument makes the parser strict: a name outside the table is an error instead of
    // a new symbol.
    GiNaC::parser strict(n.table(), true);
    EXPECT_FALSE(coefficient_text::parse("a0*o", strict, first, reason));
    EXPECT_EQ(reason, "unknown name a0");
}

// Everything else is refused with its reason, before any algebra can crash
// or stall on it.
TEST(CoefficientText, RefusesWhatNoWriterWrites) {
    const Names n;
    // Not strict, so that names outside the table, such as o_1, become symbols and the cost cases
    // get as far as the estimate.
    GiNaC::parser names(n.table());
    struct Case {
        std::string text;
        std::string reason;
    };
    // The shared end of the exponent messages; its first character closes the parenthesis that
    // each case opens before the offending exponent.
    const std::string beyond = "): a larger power costs too much to expand";
    // The expected counts can be worked out by hand. Three factors of 65 terms give 65^3 = 274625,
    // and seven symbols to the power 64 give C(70, 6) = 131115985. Eight symbols to the power 8
    // give C(15, 7) = 6435 terms below the line; the two other summands are each multiplied by
    // these, so the numerator has 2 * 6435 + 1 = 12871. Nested powers multiply: ((2^4)^4)^5 counts
    // as 80. The parenthesis of a sqrt call counts as a nesting level too.
    const std::vector<Case> cases = {
        // functions, lists and other characters
        {"sin()", "a call of sin(...): no function but sqrt is allowed"},
        {"zeta(lst())", "a call of zeta(...): no function but sqrt is allowed"},
        {"zeta(1,I)", "a call of zeta(...): no function but sqrt is allowed"},
        {"frho()", "a call of frho(...): no function but sqrt is allowed"},
        {"power(o,100000)", "a call of power(...): no function but sqrt is allowed"},
        {"factorial(10000000)", "a call of factorial(...): no function but sqrt is allowed"},
        {"lst(1,2)", "a call of lst(...): no function but sqrt is allowed"},
        {"sqrt()", "sqrt takes one argument"},
        {"sqrt(o,2)", "sqrt takes one argument"},
        {"{1,2}", "'{' is not allowed"},
        {"o[1]", "'[' is not allowed"},
        {"o,dl", "',' is not allowed"},
        {"o==1", "'=' is not allowed"},
        {"o\x01", "the byte 0x01 is not allowed"},
        // syntax
        {"o*(", "parse error: unexpected end of text"},
        {"(o", "parse error: a closing parenthesis is missing"},
        {"o o", "parse error: unexpected \"o\""},
        {"o^2^3", "parse error: unexpected \"^\""},
        {"", "parse error: unexpected end of text"},
        {"1.2.3*o", "malformed number"},
        {"1/0", "division by zero"},
        // nesting
        {nested(33), "parentheses nested deeper than 32"},
        {"sqrt(" + nested(32) + ")", "parentheses nested deeper than 32"},
        // exponents: whole numbers (or p/q) in digits, of bounded value
        {"(1+o)^dl", "an exponent that is not a whole number"},
        {"(1+o)^(9999*9999)", "an exponent that is not a whole number"},
        {"o^2.5", "a decimal exponent: an exponent must be a whole number"},
        {"o^2e5", "a decimal exponent: an exponent must be a whole number"},
        {"(1+o)^1e2", "a decimal exponent: an exponent must be a whole number"},
        {"(1+o)^65", "an exponent beyond 64 (65" + beyond},
        {"o^(-99999999)", "an exponent beyond 64 (-99999999" + beyond},
        {"o^(1/65)", "an exponent beyond 64 (1/65" + beyond},
        {"(o^5)^13", "an exponent beyond 64 (65 by powers nested in one another" + beyond},
        {"((2^4)^4)^5", "an exponent beyond 64 (80 by powers nested in one another" + beyond},
        // numbers
        {std::string(41, '9'), "a number of more than 40 digits"},
        {"1e1000", "a decimal exponent of more than 3 digits"},
        // cost
        {"(1+o)^64*(1+dl)^64*(1+cs)^64",
         "its expansion could reach 274625 terms, beyond the bound of 200000: too costly to "
         "normalise"},
        {"(o+dl+dt+cs+rho+u+o_1)^64",
         "its expansion could reach 131115985 terms, beyond the bound of 200000: too costly to "
         "normalise"},
        {product_of_binomials(30),
         "its expansion could reach 1073741824 terms, beyond the bound of 200000: too costly to "
         "normalise"},
        // a fraction of sums costs more than its numerator alone
        {"7+cs*(o+dl+dt+cs+rho+u+o_1+o_2)^(-8)-dl",
         "its expansion could reach 12871 terms over 6435, a product beyond the bound of 200000: "
         "too costly to normalise"},
        {"sqrt((1+o)^64*(1+dl)^64*(1+cs)^64)",
         "its expansion could reach 274625 terms, beyond the bound of 200000: too costly to "
         "normalise"},
    };
    for (const Case& c : cases) {
        // A value that no case would produce, to show that a refused text does not touch the
        // output argument.
        ex value = 7;
        std::string reason;
        EXPECT_FALSE(coefficient_text::parse(c.text, names, value, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
        EXPECT_TRUE(value.is_equal(7)) << c.text << ": the value is left as it was";
    }
}

TEST(CoefficientText, ExpandedSizeEstimate) {
    const Names n;
    const ex o = n.o, dl = n.dl, cs = n.cs;
    struct Case {
        ex e;
        // The counts are doubles, but whole numbers this small are exact, so they can be compared
        // without a tolerance.
        double numerator, denominator;
    };
    // A negative power of a sum counts below the line: (1+o)^(-2) has the three terms of 1 + 2 o +
    // o^2 there. For 1/(1+o) + 1/(1+dl) the numerator is 1*2 + 2*1 = 4 and the denominator 2*2 =
    // 4. A root of a sum stays one unexpanded term, hence 1 over 1 for the last case.
    const std::vector<Case> cases = {
        {o, 1, 1},
        {3 * o * dl + cs - 1, 3, 1},
        {GiNaC::pow(1 + o + dl, 4), 15, 1}, // C(6, 2)
        {GiNaC::pow(1 + o, -2), 1, 3},
        {(1 + o) / (dl + cs + 2), 2, 3},
        // sum of fractions: n1 d2 + d1 n2 over d1 d2
        {1 / (1 + o) + 1 / (1 + dl), 4, 4},
        // monomial denominators do not multiply
        {1 / o + 1 / dl + 1 / cs, 3, 1},
        {GiNaC::sqrt(GiNaC::pow(1 + o, 9)), 1, 1},
    };
    for (const Case& c : cases) {
        const coefficient_text::Size s = coefficient_text::expanded_size(c.e);
        EXPECT_EQ(s.numerator, c.numerator) << c.e;
        EXPECT_EQ(s.denominator, c.denominator) << c.e;
    }
}
