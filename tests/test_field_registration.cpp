// The field functions are registered in a program that names nothing of their
// source: the static library keeps the registration only through its anchor.
#include <sstream>

#include <ginac/ginac.h>
#include <gtest/gtest.h>

namespace {

TEST(FieldRegistration, FieldsAreKnownByNameBeforeAnyUse) {
    for (const char* name : {"frho", "fu", "fv", "fw", "fmu0", "fmu13", "fmu26"})
        EXPECT_NO_THROW(GiNaC::function::find_function(name, 4)) << name;

    GiNaC::symbol t("t"), x("x", "\\x"), y("y", "\\y"), z("z", "\\z");
    std::ostringstream os;
    os << GiNaC::latex << GiNaC::function(GiNaC::function::find_function("fmu26", 4), t, x, y, z);
    EXPECT_EQ(os.str(), "\\mmAA(t,\\x,\\y,\\z)");
}

} // namespace
