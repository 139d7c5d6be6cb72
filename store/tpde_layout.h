// TPDELayout: what a store's tables hold that depends only on its fields,
// order and coordinates, built once and shared read-only by every store over
// the same layout.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ginac/ginac.h>

// One derivative d^t/dt d^x/dx d^y/dy d^z/dz of field q, as the walks visit it:
// n is its total order, i its flat index.
struct Derivative {
    int q, t, x, y, z;
    int n;
    long i;
};

// Built by TPDELayout::get; its tables never change afterwards, so any number
// of stores may read them. Two layouts are the same when their orders agree,
// their fields are equal (is_equal) and their coordinates are the same symbols.
struct TPDELayout {
    std::vector<GiNaC::ex> fields;
    int order;
    GiNaC::symbol t, x, y, z;
    // field_count (order+1)^4 entries by flat index: the derivative of total
    // order 0..order, 0 elsewhere.
    std::vector<GiNaC::ex> derivatives;
    // The total order t+x+y+z of every flat index.
    std::vector<int> total_order;
    // D == 0 and D^2 == 0 for every derivative D of total order 1..order+1.
    GiNaC::lst truncation_rules;
    // The same relations as a map lhs -> rhs, for substitution without patterns.
    GiNaC::exmap truncation_map;
    // The derivative walk: n = 1..order; t, x, y, z = 0..n nested (z fastest)
    // with t+x+y+z = n; the field number fastest of all.
    std::vector<Derivative> walk;

    // Memo of TPDE::diff_worker, by direction (t, x, y, z) and linear
    // coefficient c: expand(c) and the truncated chain-rule parts
    // coeff(expand(d expand(c)/ds), d f_q/ds) by field q, those not 0. A cache
    // only: it does not change what the layout stands for.
    struct ChainRule {
        GiNaC::ex expanded;
        std::vector<std::pair<int, GiNaC::ex>> parts;
    };
    using chain_rule_memo =
        std::unordered_map<GiNaC::ex, ChainRule, std::hash<GiNaC::ex>, GiNaC::ex_is_equal>;
    mutable chain_rule_memo chain_rules[4];

    // The layout for these arguments: one still in use by some store if there
    // is one, else a new one.
    static std::shared_ptr<const TPDELayout> get(const std::vector<GiNaC::ex>& fields, int order,
                                                 const GiNaC::symbol& t, const GiNaC::symbol& x,
                                                 const GiNaC::symbol& y, const GiNaC::symbol& z);
    bool same_as(const std::vector<GiNaC::ex>& fields, int order, const GiNaC::symbol& t,
                 const GiNaC::symbol& x, const GiNaC::symbol& y, const GiNaC::symbol& z) const;
};
