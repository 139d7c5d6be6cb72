// Coefficient naming: every coefficient becomes a polynomial in a list of
// variables whose coefficients are numbers, single symbols or fresh
// coefficient symbols "<prefix><counter>".
#include <string>

#include "store/tpde.h"

using GiNaC::ex;

// Numbering follows abs_term, then the derivative walk, then the pair walk.
void TPDE::replace_coefs(int& counter, std::vector<GiNaC::ex>& vars, GiNaC::lst& list,
                         char const* prefix) {
    if (!abs_term.is_zero())
        replace_coefs_expression(abs_term, counter, vars, list, prefix);
    for_each_derivative([&](const Derivative& d) {
        ex& c = linear[buf()][d.i];
        if (!c.is_zero())
            replace_coefs_expression(c, counter, vars, list, prefix);
    });
    product_map& prod = products[buf()];
    for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        const auto it = prod.find(pair_key(d1.i, d2.i));
        if (it != prod.end() && !it->second.is_zero())
            replace_coefs_expression(it->second, counter, vars, list, prefix);
    });
}

void BASE::replace_coefs_expression(GiNaC::ex& e, int& counter, std::vector<GiNaC::ex>& vars,
                                    GiNaC::lst& list, char const* prefix) {
    ex r = e.expand();
    ex result = 0;
    replace_coefs_expression_recursive(r, counter, vars, list, prefix, 0, result, 1);
    e = result;
}

// e = sum_k c_k w^k + e0 for w = vars[i], i = level, ...: each c_k w^k is
// split further and leaves e; what stays free of all of them gets a name.
void BASE::replace_coefs_expression_recursive(GiNaC::ex& e, int& counter,
                                              std::vector<GiNaC::ex>& vars, GiNaC::lst& list,
                                              char const* prefix, int level, GiNaC::ex& result,
                                              GiNaC::ex factor) {
    for (size_t i = size_t(level); i < vars.size(); ++i) {
        const ex& w = vars[i];
        for (int k = e.ldegree(w); k <= e.degree(w); ++k) {
            if (k == 0)
                continue;
            ex c = e.coeff(w, k);
            if (c.is_zero())
                continue;
            const ex p = GiNaC::pow(w, k);
            e = (e - c * p).expand();
            // c holds none of vars[level..i], so level + 1 loses nothing.
            replace_coefs_expression_recursive(c, counter, vars, list, prefix, level + 1, result,
                                               factor * p);
        }
    }
    if (e.is_zero())
        return;
    if (e.nops() < 2) {
        result += e * factor;
        return;
    }
    const GiNaC::symbol s(std::string(prefix) + std::to_string(counter));
    ++counter;
    list.append(s == e);
    result += s * factor;
}
