// The symbolic fields: the 31 field functions of (t, x, y, z) and FUN, the
// record in which a scheme's owner keeps the field expressions of one run.
#pragma once

#include <vector>

#include <ginac/ginac.h>

// Each field is a GiNaC function of four parameters with a LaTeX name; the
// serial holder NAME_SERIAL::serial is filled by the start-up registration
// (fields.cpp) before main, and the factory NAME(t, x, y, z) reads it. No
// evaluation, derivative or print rule is registered: derivatives are GiNaC's
// formal ones, a field never simplifies.
DECLARE_FUNCTION_4P(frho)
DECLARE_FUNCTION_4P(fu)
DECLARE_FUNCTION_4P(fv)
DECLARE_FUNCTION_4P(fw)
DECLARE_FUNCTION_4P(fmu0)
DECLARE_FUNCTION_4P(fmu1)
DECLARE_FUNCTION_4P(fmu2)
DECLARE_FUNCTION_4P(fmu3)
DECLARE_FUNCTION_4P(fmu4)
DECLARE_FUNCTION_4P(fmu5)
DECLARE_FUNCTION_4P(fmu6)
DECLARE_FUNCTION_4P(fmu7)
DECLARE_FUNCTION_4P(fmu8)
DECLARE_FUNCTION_4P(fmu9)
DECLARE_FUNCTION_4P(fmu10)
DECLARE_FUNCTION_4P(fmu11)
DECLARE_FUNCTION_4P(fmu12)
DECLARE_FUNCTION_4P(fmu13)
DECLARE_FUNCTION_4P(fmu14)
DECLARE_FUNCTION_4P(fmu15)
DECLARE_FUNCTION_4P(fmu16)
DECLARE_FUNCTION_4P(fmu17)
DECLARE_FUNCTION_4P(fmu18)
DECLARE_FUNCTION_4P(fmu19)
DECLARE_FUNCTION_4P(fmu20)
DECLARE_FUNCTION_4P(fmu21)
DECLARE_FUNCTION_4P(fmu22)
DECLARE_FUNCTION_4P(fmu23)
DECLARE_FUNCTION_4P(fmu24)
DECLARE_FUNCTION_4P(fmu25)
DECLARE_FUNCTION_4P(fmu26)

// Number of moment fields fmu0 .. fmu26.
constexpr int moment_field_count = 27;

// Serial of the moment field fmu<k>, 0 <= k < moment_field_count.
unsigned moment_field_serial(int k);

// fmu<k>(t, x, y, z), for filling FUN::mu in index order.
template <class T1, class T2, class T3, class T4>
GiNaC::function moment_field(int k, const T1& t, const T2& x, const T3& y, const T4& z) {
    return GiNaC::function(moment_field_serial(k), GiNaC::ex(t), GiNaC::ex(x), GiNaC::ex(y),
                           GiNaC::ex(z));
}

// The symbolic fields of one scheme owner, all applied to the owner's own
// symbols (t, x, y, z) in that argument order. mu[k] is fmu<k>: the engine
// appends all 27 whatever Q, the report tools none. rho is frho; u, v, w (consecutive,
// in direction order) are fu, fv, fw. Members start at their
// defaults (mu empty, the others 0) until the owner fills them. Passed by
// reference, never copied.
struct FUN {
    std::vector<GiNaC::ex> mu;
    GiNaC::ex rho;
    GiNaC::ex u, v, w;
};
