// Differentiation of a whole expansion and replacement of one derivative by
// another expansion.
#include <cassert>

#include "store/tpde.h"

using GiNaC::ex;

namespace {

bool has_derivative(const ex& e) {
    if (GiNaC::is_a<GiNaC::fderivative>(e))
        return true;
    for (size_t k = 0; k < e.nops(); ++k)
        if (has_derivative(e.op(k)))
            return true;
    return false;
}

// expand(subs(expand(e), truncation_rules)). The rules are plain equalities,
// so a substitution by map without pattern matching gives the same result.
ex truncate(const ex& e, const GiNaC::exmap& rules) {
    const ex expanded = e.expand();
    if (!has_derivative(expanded))
        return expanded;
    return expanded.subs(rules, GiNaC::subs_options::no_pattern).expand();
}

// Orders (t, x, y, z) of one step in a direction: 1 = x, 2 = y, 3 = z, else t.
struct Step {
    int t, x, y, z;
};

Step unit_step(int dir) {
    switch (dir) {
    case 1:
        return {0, 1, 0, 0};
    case 2:
        return {0, 0, 1, 0};
    case 3:
        return {0, 0, 0, 1};
    default:
        return {1, 0, 0, 0};
    }
}

// The memo entry of c for the direction of s, computed when missing. The
// memo is emptied when full, to keep memory bounded.
const TPDELayout::ChainRule& chain_rule(const TPDE& p, TPDELayout::chain_rule_memo& memo,
                                        const ex& c_old, const GiNaC::symbol& s, const Step& u) {
    const auto it = memo.find(c_old);
    if (it != memo.end())
        return it->second;
    constexpr size_t memo_limit = 1 << 14;
    if (memo.size() >= memo_limit)
        memo.clear();
    TPDELayout::ChainRule rule{c_old.expand(), {}};
    const ex dc = rule.expanded.diff(s).expand();
    if (!dc.is_zero())
        for (int q2 = 0; q2 < p.field_count; ++q2) {
            const ex part = dc.coeff(p.derivatives[p.ind(q2, u.t, u.x, u.y, u.z)], 1);
            if (part.is_zero())
                continue;
            const ex kept = truncate(part, p.layout().truncation_map);
            if (!kept.is_zero())
                rule.parts.emplace_back(q2, kept);
        }
    return memo.emplace(c_old, std::move(rule)).first->second;
}

} // namespace

void TPDE::diff_worker(int dir) {
    const Step u = unit_step(dir);
    const GiNaC::symbol& s = dir == 1 ? x : dir == 2 ? y : dir == 3 ? z : t;
    // ind(D + u) = ind(D) + shift, since the flat index is linear in the orders.
    const long shift = ind(0, u.t, u.x, u.y, u.z);

    swap();
    ex* const lin_new = linear[buf()];
    const ex* const lin_old = linear[other()];
    product_map& prod_new = products[buf()];
    const product_map& prod_old = products[other()];
    prod_new.clear();
    empty(lin_new);
    const ex A = abs_term;
    abs_term = 0;

    if (!A.is_zero())
        eat(A.diff(s).expand());

    // d/ds (c D) = c (D + u) + sum_q dc/df_q (df_q/ds) D
    TPDELayout::chain_rule_memo& memo = layout().chain_rules[dir >= 1 && dir <= 3 ? dir : 0];
    for_each_derivative([&](const Derivative& d) {
        const ex& c_old = lin_old[d.i];
        if (c_old.is_zero())
            return;
        if (d.n >= mfco) {
            if (d.n < order)
                lin_new[d.i + shift] += c_old.expand();
            return;
        }
        const TPDELayout::ChainRule& rule = chain_rule(*this, memo, c_old, s, u);
        if (d.n < order)
            lin_new[d.i + shift] += rule.expanded;
        for (const auto& [q2, part] : rule.parts)
            add_product(prod_new, pair_key(d.i, ind(q2, u.t, u.x, u.y, u.z)), part);
    });

    // d/ds (p D1 D2) = p (D1 + u) D2 + p D1 (D2 + u); the derivative of p
    // would be cubic in the derivatives and is dropped. Absent pairs add nothing.
    for_each_stored_pair(prod_old, [&](int64_t key, const ex& p) {
        if (p.is_zero())
            return;
        const long k1 = first_of(key), k2 = second_of(key);
        const int i1 = total_order(k1), i2 = total_order(k2);
        if (k1 == k2) {
            if (i1 < order && 2 * i1 < mfco)
                add_product(prod_new, pair_key(k1 + shift, k1), 2 * p);
            return;
        }
        if (i1 < order && i1 + 1 + i2 <= mfco)
            add_product(prod_new, pair_key(k1 + shift, k2), p);
        if (i2 < order && i1 + i2 < mfco)
            add_product(prod_new, pair_key(k1, k2 + shift), p);
    });
}

void TPDE::diff(int dir, int n) {
    for (int k = 0; k < n; ++k)
        diff_worker(dir);
}

// The terms holding D, L_D D + Q_DD D^2 + sum_j Q_Dj D Dj, become
// (L_D + sum_j Q_Dj Dj) R + Q_DD R^2, truncated by the store's product.
bool TPDE::replace_der_by_expr(int q, int t_, int x_, int y_, int z_, TPDE& R) {
    assert(&R != this);
    const long i = ind(q, t_, x_, y_, z_);
    product_map& prod = products[buf()];
    bool replaced = false;

    // Q_DD R^2
    const auto sq = prod.find(pair_key(i, i));
    if (sq != prod.end() && !sq->second.is_zero()) {
        const ex s = sq->second;
        prod.erase(sq);
        TPDE T;
        T.copy(R);
        T.mul(R);
        T.mul(s);
        add(T);
        replaced = true;
    }

    // L_D + sum_j Q_Dj Dj, read after the square is in; a store is set up
    // only when there is something to multiply.
    auto entry = [&prod](int64_t key) {
        const auto it = prod.find(key);
        return it == prod.end() ? ex(0) : it->second;
    };
    const ex lin_d = linear[buf()][i];
    std::vector<std::pair<long, ex>> partners;
    for_each_derivative([&](const Derivative& d) {
        if (d.i == i)
            return;
        const ex c = entry(i + int64_t(table_size) * d.i) + entry(d.i + int64_t(table_size) * i);
        if (!c.is_zero())
            partners.emplace_back(d.i, c);
    });

    // Clear every term that holds D.
    linear[buf()][i] = 0;
    for_each_derivative([&](const Derivative& d) { prod.erase(pair_key(d.i, i)); });

    if (lin_d.is_zero() && partners.empty())
        return replaced;
    TPDE T2;
    T2.allocate(fields, order, mfco, this->t, this->x, this->y, this->z);
    T2.abs_term = lin_d;
    for (const auto& p : partners)
        T2.linear[T2.buf()][p.first] = p.second;
    T2.mul(R);
    add(T2);
    return true;
}
