// Bounds on the coefficient text handed to the parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/coefficient_text.h"

namespace {

std::string nested(int depth) {
    return std::string(size_t(depth), '(') + "o" + std::string(size_t(depth), ')');
}

} // namespace

TEST(CoefficientText, BoundsAtTheirEdges) {
    struct Case {
        std::string text;
        std::string reason; // empty: within the bounds
    };
    const std::vector<Case> cases = {
        // What the generator writes, and what stays within the bounds.
        {"-1/2*rho*o^(-1)*dl^2*dt^(-1)+cs^2*u^5", ""},
        {"(1+o)^64", ""},
        {"(o^8)^8", ""},
        {"o^(3/2)*o_27*D11", ""},
        {nested(32), ""},
        {std::string(40, '9'), ""},
        {"1.5e999*o", ""},
        {"o^(-64)", ""},
        // Malformed text within the bounds is the parser's to refuse.
        {"o*(", ""},
        {"1.2.3", ""},
        // Beyond them.
        {nested(33), "parentheses nested deeper than 32"},
        {"(1+o)^65", "an exponent beyond 64"},
        {"o^(-99999999)", "an exponent beyond 64"},
        {"(o^8)^9", "an exponent beyond 64 (powers nested in one another multiply)"},
        {"((2^4)^4)^5", "an exponent beyond 64 (powers nested in one another multiply)"},
        {"(1+o)^(9999*9999)", "an exponent that is not a whole number"},
        {"(1+o)^dl", "an exponent that is not a whole number"},
        {"o^2.5", "an exponent that is not a whole number"},
        {std::string(41, '9'), "a number of more than 40 digits"},
        {"1e1000", "a decimal exponent of more than 3 digits"},
        {"o\n" + std::string(65536, ' '), "longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        std::string reason;
        const bool within = coefficient_text::within_bounds(c.text, reason);
        EXPECT_EQ(within, c.reason.empty()) << c.text.substr(0, 80);
        if (!within) {
            EXPECT_EQ(reason, c.reason) << c.text.substr(0, 80);
        }
    }
}
