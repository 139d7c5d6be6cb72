#include "tools/lbm_local.h"

#include "store/base.h"

namespace {

void enter(symbol_table& table, const GiNaC::symbol& s) {
    table[s.get_name()] = s;
}

// The keys of the context's symbols come from the symbols themselves.
void enter_context(symbol_table& table, LBM_local& c) {
    enter(table, c.omega);
    enter(table, c.dt);
    enter(table, c.dl);
    enter(table, c.cs);
    enter(table, c.t);
    enter(table, c.x);
    enter(table, c.y);
    enter(table, c.z);
    table["rho"] = c.fun.rho;
    table["u"] = c.fun.u;
    table["v"] = c.fun.v;
    table["w"] = c.fun.w;
}

void enter_rates(symbol_table& table, LBM_local& c) {
    for (const GiNaC::symbol& o : c.omega_k)
        enter(table, o);
}

// Symbols that exist only in pallisor's table; red so that a coefficient
// holding one stands out in the comparison.
void enter_red(symbol_table& table) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            enter(table, GiNaC::symbol(format_string("D%d%d", i, j),
                                       format_string("{\\color{red}{D_{%d%d}}}", i, j)));
    enter(table, GiNaC::symbol("zeta", "{\\color{red}{\\zeta}}"));
    enter(table, GiNaC::symbol("nu", "{\\color{red}{\\nu}}"));
}

} // namespace

symbol_table quenby_symbol_table(LBM_local& context) {
    symbol_table table;
    enter_context(table, context);
    enter_rates(table, context);
    return table;
}

symbol_table pallisor_symbol_table(LBM_local& context) {
    symbol_table table;
    enter_context(table, context);
    enter_red(table);
    enter_rates(table, context);
    return table;
}
