// The field functions: start-up registration, printing, derivatives, FUN.
// This program names no registration source: the fields reach it only
// through the library and its anchor.
#include <sstream>
#include <string>

#include <ginac/ginac.h>
#include <gtest/gtest.h>

#include "models/fields.h"

namespace {

// Each instance makes its own symbols. GiNaC compares symbols by identity, not by name, so two
// Coordinates print alike but give unequal fields.
struct Coordinates {
    GiNaC::symbol t{"t"}, x{"x", "\\x"}, y{"y", "\\y"}, z{"z", "\\z"};
};

std::string plain(const GiNaC::ex& e) {
    std::ostringstream os;
    os << GiNaC::dflt << e;
    return os.str();
}

std::string latex(const GiNaC::ex& e) {
    std::ostringstream os;
    os << GiNaC::latex << e;
    return os.str();
}

// The serial is held by address, so its value is read when a test runs and not while this table is
// being initialised. make can be a plain function pointer because the lambdas in the table capture
// nothing.
struct FieldCase {
    const char* name;
    const char* latex_name;
    GiNaC::ex (*make)(const Coordinates&);
    const unsigned* serial;
};

// FIELD(fu, "\\ou") expands to the name "fu", the LaTeX name, a lambda calling fu on the four
// coordinates, and the address of fu_SERIAL::serial. Name, function and serial thus come from one
// token and cannot drift apart.
#define FIELD(f, tex)                                                                              \
    {                                                                                              \
#f, tex,                                                                                   \
            [](const Coordinates& c)                                                               \
                 -> GiNaC::ex { return f(c.t, c.x, c.y, c.z); }, &f##_SERIAL::serial               \
    }

// The registration table, in registration order.
const FieldCase fields[] = {
    FIELD(frho, "\\rho"),  FIELD(fu, "\\ou"),     FIELD(fv, "\\ov"),      FIELD(fw, "\\ow"),
    FIELD(fmu0, "\\mmA"),  FIELD(fmu1, "\\mmB"),  FIELD(fmu2, "\\mmC"),   FIELD(fmu3, "\\mmD"),
    FIELD(fmu4, "\\mmE"),  FIELD(fmu5, "\\mmF"),  FIELD(fmu6, "\\mmG"),   FIELD(fmu7, "\\mmH"),
    FIELD(fmu8, "\\mmI"),  FIELD(fmu9, "\\mmJ"),  FIELD(fmu10, "\\mmK"),  FIELD(fmu11, "\\mmL"),
    FIELD(fmu12, "\\mmM"), FIELD(fmu13, "\\mmN"), FIELD(fmu14, "\\mmO"),  FIELD(fmu15, "\\mmP"),
    FIELD(fmu16, "\\mmQ"), FIELD(fmu17, "\\mmR"), FIELD(fmu18, "\\mmS"),  FIELD(fmu19, "\\mmT"),
    FIELD(fmu20, "\\mmU"), FIELD(fmu21, "\\mmV"), FIELD(fmu22, "\\mmW"),  FIELD(fmu23, "\\mmX"),
    FIELD(fmu24, "\\mmY"), FIELD(fmu25, "\\mmZ"), FIELD(fmu26, "\\mmAA"),
};

#undef FIELD

// The 31 entries are the four fields frho, fu, fv and fw followed by fmu0 to fmu26. find_function
// throws when no function of that name with four parameters is registered, which also fails the
// test.
TEST(Fields, RegisteredBeforeMainInTableOrder) {
    ASSERT_EQ(std::size(fields), 31u);
    for (size_t i = 0; i < std::size(fields); i++) {
        const FieldCase& f = fields[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(GiNaC::function::find_function(f.name, 4), *f.serial);
        // Serials must rise by exactly one along the table, so a field registered out of order, or
        // another function registered in between, shows up here. The first entry has no
        // predecessor to compare with.
        if (i > 0) {
            EXPECT_EQ(*f.serial, *fields[i - 1].serial + 1);
        }
    }
}

TEST(Fields, PrintUnderTheirNamesAndLatexNames) {
    Coordinates c;
    for (const FieldCase& f : fields) {
        SCOPED_TRACE(f.name);
        const GiNaC::ex e = f.make(c);
        EXPECT_TRUE(GiNaC::is_a<GiNaC::function>(e));
        EXPECT_EQ(plain(e), std::string(f.name) + "(t,x,y,z)");
        EXPECT_EQ(latex(e), std::string(f.latex_name) + "(t,\\x,\\y,\\z)");
    }
}

TEST(Fields, MomentFieldByIndexIsFmuOfThatIndex) {
    Coordinates c;
    // This has to be fatal: the loop reads fields[4 + k], and k = 26 reaches index 30, the last of
    // the table. The offset 4 skips frho, fu, fv and fw.
    ASSERT_EQ(moment_field_count, 27);
    for (int k = 0; k < moment_field_count; k++) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(GiNaC::ex(moment_field(k, c.t, c.x, c.y, c.z)).is_equal(fields[4 + k].make(c)));
    }
}

TEST(Fields, EqualityFollowsSymbolIdentity) {
    Coordinates c, other;
    EXPECT_TRUE(frho(c.t, c.x, c.y, c.z).is_equal(frho(c.t, c.x, c.y, c.z)));
    // The symbols of other have the same names as those of c, yet the two fields must differ.
    EXPECT_FALSE(frho(c.t, c.x, c.y, c.z).is_equal(frho(other.t, other.x, other.y, other.z)));
    EXPECT_FALSE(frho(c.t, c.x, c.y, c.z).is_equal(fu(c.t, c.x, c.y, c.z)));
    // The argument order is kept as given.
    EXPECT_FALSE(frho(c.t, c.x, c.y, c.z).is_equal(frho(c.x, c.t, c.y, c.z)));
}

TEST(Fields, DerivativesAreFormal) {
    Coordinates c;
    GiNaC::symbol dl("dl", "\\dl");
    const GiNaC::ex u = fu(c.t, c.x, c.y, c.z);

    const GiNaC::ex ut = u.diff(c.t);
    EXPECT_FALSE(ut.is_zero());
    EXPECT_FALSE(ut.is_equal(u));
    EXPECT_TRUE(GiNaC::is_a<GiNaC::fderivative>(ut));
    // dl is not among the arguments of u, so the derivative is zero and not a formal one.
    EXPECT_TRUE(u.diff(dl).is_zero());

    // Distinct directions give distinct derivatives; mixed ones commute.
    EXPECT_FALSE(u.diff(c.x).is_equal(ut));
    // GiNaC keeps the differentiated parameters as a multiset, so x then y and y then x reach the
    // same object.
    EXPECT_TRUE(u.diff(c.x).diff(c.y).is_equal(u.diff(c.y).diff(c.x)));
    // Nothing is evaluated: a field of numbers stays unevaluated.
    EXPECT_TRUE(GiNaC::is_a<GiNaC::function>(frho(0, 0, 0, 0)));
}

// A default GiNaC ex is the number 0, so an unset field reads as zero and not as an error.
TEST(Fields, FunStartsEmpty) {
    FUN fun;
    EXPECT_TRUE(fun.mu.empty());
    EXPECT_TRUE(fun.rho.is_zero());
    EXPECT_TRUE(fun.u.is_zero());
    EXPECT_TRUE(fun.v.is_zero());
    EXPECT_TRUE(fun.w.is_zero());
}

} // namespace
