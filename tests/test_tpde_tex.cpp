// Equation fragments of both writers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "models/fields.h"
#include "store/tpde.h"
#include "test_support.h"

namespace fs = std::filesystem;
using GiNaC::ex;
using GiNaC::symbol;

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after the last hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

const std::string dt_rho = "\\frac{ \\partial \\rho}{\\partial t}";
const std::string dx_rho = "\\frac{ \\partial \\rho}{\\partial \\x}";
const std::string dy_rho = "\\frac{ \\partial \\rho}{\\partial \\y}";
const std::string dz_rho = "\\frac{ \\partial \\rho}{\\partial \\z}";
const std::string dt_u = "\\frac{ \\partial \\ou}{\\partial t}";

std::string blue(const std::string& d) {
    return "{\\color{blue}" + d + "}";
}
std::string squared(const std::string& d) {
    return "\\left({\\color{blue}" + d + "}\\right)^2";
}
std::string both(const std::string& a, const std::string& b) {
    return "{\\color{blue}" + a + " " + b + "}";
}

// The first writer keeps the whole equation in one math span, opened at the end of head1 and
// closed in tail1. The second opens and closes math around each piece, so head2 has no dollar sign
// and tail2 brings its own pair.
const std::string head1 = "\\begin{flushleft}\n\\noindent\n$\n";
const std::string tail1 = "=0.$\n\\end{flushleft}\n";
const std::string head2 = "\\begin{flushleft}\n\\noindent\n";
const std::string tail2 = "$=0.$\n\\end{flushleft}\n\n";

// GoogleTest builds a new fixture for each test, so coefficients do not carry over. Members are
// initialised in declaration order: the fields need the symbols before them, and dir refers into
// scratch.
struct Fragments : ::testing::Test {
    symbol t{"t"}, x{"x", "\\x"}, y{"y", "\\y"}, z{"z", "\\z"}, o{"o", "\\omega"};
    std::vector<ex> fields{frho(t, x, y, z), fu(t, x, y, z)};
    TempDir scratch{"tpde_tex"};
    const std::string& dir = scratch.path;
    TPDE p;

    void allocate(std::vector<ex> f) { p.allocate(f, 2, 2, t, x, y, z); }
    ex& lin(int q, int dt, int dx, int dy, int dz) {
        return p.linear[p.buf()][p.ind(q, dt, dx, dy, dz)];
    }
    ex& prod(int q1, int t1, int q2, int t2) { return p.data_w(q1, t1, 0, 0, 0, q2, t2, 0, 0, 0); }
    std::string tex() {
        p.save_tex(dir.c_str(), "spatial_EPDE_raw", "pde_%02d", 0);
        return read_file(dir + "/spatial_EPDE_raw/pde_00.tex");
    }
    std::string tex2(int i = 0) {
        p.save_tex2(dir.c_str(), "spatial_EPDE", "pde_%02d", i);
        // The expected name puts a literal 0 before i, which agrees with %02d only for i from 0 to
        // 9.
        return read_file(dir + "/spatial_EPDE/pde_0" + std::to_string(i) + ".tex");
    }
};

TEST_F(Fragments, ZeroStoreInBothLayouts) {
    allocate(fields);
    prod(0, 1, 1, 1); // an entry holding 0 is not a term
    EXPECT_EQ(tex(), head1 + tail1);
    EXPECT_EQ(tex2(), head2 + tail2);
}

// Unit coefficients: only the derivative parts show, in each writer's order.
TEST_F(Fragments, FirstOrderTermsInEachWritersNesting) {
    allocate({fields[0]});
    lin(0, 1, 0, 0, 0) = 1;
    lin(0, 0, 1, 0, 0) = 1;
    lin(0, 0, 0, 1, 0) = 1;
    lin(0, 0, 0, 0, 1) = 1;
    // The order t, z, y, x is what x as the outermost loop gives: the orders (x,y,z) run (0,0,1),
    // (0,1,0), (1,0,0). The second writer has z outermost and so yields x, y, z.
    EXPECT_EQ(tex(), head1 + blue(dt_rho) + "\n+\n" + blue(dz_rho) + "\n+\n" + blue(dy_rho) +
                         "\n+\n" + blue(dx_rho) + "\n" + tail1);
    EXPECT_EQ(tex2(), head2 + "$" + blue(dt_rho) + "$\n$+$\n$" + blue(dx_rho) + "$\n$+$\n$" +
                          blue(dy_rho) + "$\n$+$\n$" + blue(dz_rho) + "$\n" + tail2);
}

TEST_F(Fragments, ProductsComeOnceWithTheSmallerIndexFirst) {
    allocate(fields);
    prod(1, 1, 1, 1) = 1;
    prod(1, 1, 0, 1) = 1; // the store keys it with rho first
    prod(0, 1, 0, 1) = 1;
    lin(1, 0, 1, 0, 0) = 1; // group 1 before group 2
    const std::string rho_u = both(dt_rho, dt_u);
    const std::string dx_u = "\\frac{ \\partial \\ou}{\\partial \\x}";
    // The products were set last to first, yet come out as rho rho, rho u, u u, so the walk and
    // not the order of assignment decides.
    EXPECT_EQ(tex(), head1 + blue(dx_u) + "\n+\n" + squared(dt_rho) + "\n+\n" + rho_u + "\n+\n" +
                         squared(dt_u) + "\n" + tail1);
    EXPECT_EQ(tex2(), head2 + "$" + blue(dx_u) + "$\n$+$\n$" + squared(dt_rho) + "$\n$+$\n$" +
                          rho_u + "$\n$+$\n$" + squared(dt_u) + "$\n" + tail2);
}

// Three fields, so that the order of the two field loops of a product shows;
// in group 2 the products (first derivative of order 1) come before the
// linear terms of order 2. Unit coefficients keep the text order-stable.
TEST_F(Fragments, TermOrderWithThreeFields) {
    allocate({frho(t, x, y, z), fu(t, x, y, z), fv(t, x, y, z)});
    for (int q = 0; q < 3; ++q) {
        lin(q, 1, 0, 0, 0) = 1;
        // Starting at q sets each unordered pair once: three fields give 6 products.
        for (int q2 = q; q2 < 3; ++q2)
            prod(q, 1, q2, 1) = 1;
    }
    lin(2, 0, 1, 0, 0) = 1;
    lin(1, 2, 0, 0, 0) = 1;
    lin(0, 0, 2, 0, 0) = 1;
    p.data_w(0, 1, 0, 0, 0, 2, 0, 1, 0, 0) = 1;
    p.data_w(2, 1, 0, 0, 0, 0, 0, 1, 0, 0) = 1; // kept with rho first

    auto d = [](const char* f, const char* by) {
        return std::string("\\frac{ \\partial ") + f + "}{\\partial " + by + "}";
    };
    auto d2 = [](const char* f, const char* by) {
        return std::string("\\frac{ \\partial^2 ") + f + "}{\\partial " + by + "^{2}}";
    };
    const std::string rho_t = d("\\rho", "t"), u_t = d("\\ou", "t"), v_t = d("\\ov", "t");
    const std::string rho_x = d("\\rho", "\\x"), v_x = d("\\ov", "\\x");
    // The products of time derivatives run rho rho, rho u, u u, rho v, u v, v v, so the second
    // factor's field is the outer loop. Among the linear terms of order 2, u_tt precedes rho_xx
    // although rho is the lower field: the derivative loop lies outside the field loop.
    const std::vector<std::string> terms = {
        blue(rho_t),
        blue(u_t),
        blue(v_t),
        blue(v_x),
        squared(rho_t),
        both(rho_t, u_t),
        squared(u_t),
        both(rho_t, v_t),
        both(u_t, v_t),
        squared(v_t),
        both(rho_t, v_x),
        both(rho_x, v_t),
        blue(d2("\\ou", "t")),
        blue(d2("\\rho", "\\x")),
    };
    std::string one = head1, two = head2;
    for (size_t k = 0; k < terms.size(); ++k) {
        one += (k ? "+\n" : "") + terms[k] + "\n";
        two += (k ? "$+$\n$" : "$") + terms[k] + "$\n";
    }
    EXPECT_EQ(tex(), one + tail1);
    EXPECT_EQ(tex2(), two + tail2);
}

// With mfco above the order a store keeps products of total order up to twice
// the order: every one of them is a term of both fragments, once.
TEST_F(Fragments, EveryStoredProductAboveTheOrderIsATerm) {
    p.allocate(fields, 1, 2, t, x, y, z);
    p.for_each_pair([&](const Derivative& a, const Derivative& b) {
        p.data_w(a.q, a.t, a.x, a.y, a.z, b.q, b.t, b.x, b.y, b.z) = 1;
    });
    // The first-order derivatives by flat index: rho before u, t before x, y, z.
    std::vector<std::string> d;
    for (const char* f : {"\\rho", "\\ou"})
        for (const char* by : {"t", "\\x", "\\y", "\\z"})
            d.push_back(std::string("\\frac{ \\partial ") + f + "}{\\partial " + by + "}");
    const std::string one = tex(), two = tex2();
    size_t products = 0;
    // Two fields times four first derivatives give 8 entries, and so 8*9/2 = 36 pairs with i <= j,
    // squares included.
    for (size_t i = 0; i < d.size(); ++i)
        for (size_t j = i; j < d.size(); ++j, ++products) {
            const std::string term = i == j ? squared(d[i]) : both(d[i], d[j]);
            EXPECT_EQ(count(one, term), 1u) << term;
            EXPECT_EQ(count(two, term), 1u) << term;
        }
    // 36 terms need 35 joints, so an extra term, such as a pair repeated with its factors swapped,
    // would show here even when each expected text was found once.
    EXPECT_EQ(count(one, "+\n"), products - 1);
    EXPECT_EQ(count(two, "$+$\n"), products - 1);
}

TEST_F(Fragments, SignsAndCoefficients) {
    allocate({fields[0]});
    lin(0, 1, 0, 0, 0) = -1;
    lin(0, 0, 1, 0, 0) = -2 * o;
    lin(0, 0, 0, 1, 0) = 3 * o;
    // Here each sign stays in its coefficient and the joints are plus: -1 is written out as a
    // factor, and -2*o is put in parentheses.
    EXPECT_EQ(tex(), head1 + "-1\n" + blue(dt_rho) + "\n+\n" + "3  \\omega\n" + blue(dy_rho) +
                         "\n+\n" + " ( -2  \\omega ) \n" + blue(dx_rho) + "\n" + tail1);
    // The shorter plain text decides: -1 and -2*o lose their sign to "$-$".
    EXPECT_EQ(tex2(), head2 + "$-$\n$" + blue(dt_rho) + "$\n$-$\n$2  \\omega" + blue(dx_rho) +
                          "$\n$+$\n$3  \\omega" + blue(dy_rho) + "$\n" + tail2);
}

TEST_F(Fragments, SumCoefficientsTakeNoSignOfTheirOwn) {
    allocate({fields[0]});
    lin(0, 1, 0, 0, 0) = -o - 1;
    lin(0, 0, 1, 0, 0) = -o - 2;
    const std::string body = tex2();
    // The four characters after the head are where a leading sign would stand, since "$+$" or
    // "$-$" with its line end is four long.
    const std::string first = body.substr(head2.size(), 4);
    EXPECT_NE(first, "$+$\n");
    EXPECT_NE(first, "$-$\n");
    // The one plus is the joint between the two terms. The minus signs stay inside the sums,
    // although o + 1 is shorter than -o - 1.
    EXPECT_EQ(count(body, "$+$\n"), 1u);
    EXPECT_EQ(count(body, "$-$\n"), 0u);
}

TEST_F(Fragments, RightHandSideIsTheNegatedAbsTerm) {
    allocate({fields[0]});
    lin(0, 1, 0, 0, 0) = 1;
    // The constant changes sides: d rho/dt - o = 0 is written as d rho/dt = o, so the stored -o
    // must print without its minus.
    p.abs_term = -o;
    EXPECT_EQ(tex(), head1 + blue(dt_rho) + "\n= \\omega\n.$\n\\end{flushleft}\n");
    EXPECT_EQ(tex2(), head2 + "$" + blue(dt_rho) + "$\n= $\\omega.$\n\\end{flushleft}\n\n");
}

TEST_F(Fragments, LongRestsAreNamedPerFragment) {
    allocate({fields[0]});
    ex sum = 0;
    // The sum keeps its symbols alive after each temporary is gone. Eleven of them make it long
    // enough for the second writer to name it instead of printing it in place.
    for (int k = 0; k < 11; ++k)
        sum += symbol("a" + std::to_string(k));
    lin(0, 1, 0, 0, 0) = sum;
    lin(0, 0, 1, 0, 0) = sum * o;
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const std::string text = tex2(i);
        // The fragment name is part of the label, so the rests numbered 1 in fragments 0 and 1 get
        // different labels although the numbering starts again in each.
        const std::string prefix = dir + "_spatial_EPDE_pde_0" + std::to_string(i) + "_";
        EXPECT_NE(text.find("\\label{E" + prefix + "1}"), std::string::npos);
        EXPECT_NE(text.find("\\label{E" + prefix + "2}"), std::string::npos);
        EXPECT_EQ(count(text, "C_{ 1}"), 2u);
        EXPECT_EQ(count(text, "C_{ 2}"), 2u);
        EXPECT_EQ(count(text, "C_{ 3}"), 0u);
        // With named rests the equation ends in a comma instead of a full stop. The string runs on
        // to the first note's label, so it also fixes that the notes follow directly.
        const std::string end_of_body = "$=0,$\n\\vskip 1em\nwhere:\n\\end{flushleft}\n\n"
                                        "\\begin{flushleft}\n\\scriptsize\n\\noindent\n"
                                        "\\phantomsection\\label{C" +
                                        prefix + "1}\n";
        EXPECT_NE(text.find(end_of_body), std::string::npos) << text;
        const std::string end = "$ \n \\vskip 1em \n\\end{flushleft}\n";
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
    }
}

} // namespace
