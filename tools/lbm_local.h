// LBM_local: the symbol context of the report tools, and the symbol tables
// through which they read coefficient files back.
#pragma once

#include <map>
#include <string>

#include <ginac/ginac.h>

#include "models/lbm_common.h"

// A scheme object used only for its symbols: constructed with Q = 27 so that
// all of them exist (o, o_1 .. o_27, cs, x, y, z, t, dl, dt), no matrices
// built. fun.rho, fun.u, fun.v, fun.w are frho, fu, fv, fw of this object's own
// (t, x, y, z); fun.mu stays empty. Every expression a report builds comes
// from one such object, so fields read from a file equal the fields of the
// stores it allocates.
class LBM_local : public LBM<D1Q3_M1> {
  public:
    FUN fun;

    LBM_local() : LBM<D1Q3_M1>(27) {
        fun.rho = frho(t, x, y, z);
        fun.u = fu(t, x, y, z);
        fun.v = fv(t, x, y, z);
        fun.w = fw(t, x, y, z);
    }

    // The field list of every store the reports allocate: rho, u, v, w.
    std::vector<GiNaC::ex> fields() const { return {fun.rho, fun.u, fun.v, fun.w}; }
};

// Names of coefficient text -> the context's symbols and fields, as
// GiNaC::parser takes it.
using symbol_table = std::map<std::string, GiNaC::ex>;

// quenby's table: o, dt, dl, cs, t, x, y, z, rho, u, v, w and o_1 .. o_27
// (39 entries).
symbol_table quenby_symbol_table(LBM_local& context);

// pallisor's table: quenby's plus D11 .. D33, zeta and nu, fresh symbols that
// print in red in LaTeX (50 entries).
symbol_table pallisor_symbol_table(LBM_local& context);
