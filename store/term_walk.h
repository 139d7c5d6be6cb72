// The term walk: the terms of one store in the order in which the equation
// fragments and the comparison report write them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <ginac/ginac.h>

#include "store/tpde.h"

// A linear term (first only) or the product first x second, the pair taken in
// the order the walk meets it; first.i and second.i are flat indices of the
// walked store.
struct Term {
    Derivative first;
    Derivative second;
    bool product;
};

// Order of the multi-indices of one total order: x outermost, then y, then z,
// t fastest; or z outermost, then y, then x, t fastest.
enum class Nesting { x_outermost, z_outermost };

// Every term of p: term order s = 1..2 order; the first derivative's order
// j = 1..order, its multi-index in the nesting; the linear terms of order
// s = j, field by field; then the products with a second derivative of order
// s - j in the same nesting, the second field outer and the first inner, only
// while s <= max_product_order. Every pair is met in both orders, so a stored
// product is met once under its own key, with the smaller flat index first.
template <class F> void for_each_term(const TPDE& p, Nesting nest, int max_product_order, F&& f) {
    // One entry per multi-index (field 0 of the derivative walk), by total
    // order and then in the nesting.
    auto key = [nest](const Derivative& d) {
        return nest == Nesting::x_outermost ? std::array<int, 5>{d.n, d.x, d.y, d.z, d.t}
                                            : std::array<int, 5>{d.n, d.z, d.y, d.x, d.t};
    };
    std::vector<Derivative> orders;
    for (const Derivative& d : p.walk())
        if (d.q == 0)
            orders.push_back(d);
    std::stable_sort(orders.begin(), orders.end(),
                     [&](const Derivative& a, const Derivative& b) { return key(a) < key(b); });
    auto of_field = [&](Derivative d, int q) {
        d.q = q;
        d.i = p.ind(q, d.t, d.x, d.y, d.z);
        return d;
    };
    for (int s = 1; s <= 2 * p.order; ++s)
        for (const Derivative& d1 : orders) {
            if (d1.n == s)
                for (int q = 0; q < p.field_count; ++q)
                    f(Term{of_field(d1, q), Derivative{}, false});
            if (s > max_product_order)
                continue;
            for (const Derivative& d2 : orders) {
                if (d1.n + d2.n != s)
                    continue;
                for (int q2 = 0; q2 < p.field_count; ++q2)
                    for (int q1 = 0; q1 < p.field_count; ++q1)
                        f(Term{of_field(d1, q1), of_field(d2, q2), true});
            }
        }
}

// The term's value in store p's current buffer, its flat indices taken with
// p's own order: a product is looked up under ind(first) + table_size
// ind(second), unsorted, so the pair in the other order reads 0; 0 when absent.
inline GiNaC::ex term_value(const TPDE& p, const Term& term) {
    const Derivative& a = term.first;
    const long i = p.ind(a.q, a.t, a.x, a.y, a.z);
    if (!term.product)
        return p.linear[p.buf()][i];
    const Derivative& b = term.second;
    const int64_t key = i + int64_t(p.table_size) * p.ind(b.q, b.t, b.x, b.y, b.z);
    const TPDE::product_map& m = p.products[p.buf()];
    const auto it = m.find(key);
    return it == m.end() ? GiNaC::ex(0) : it->second;
}

// f(term, value) for the terms of the walk whose value in p is not 0, every
// product order included.
template <class F> void for_each_stored_term(const TPDE& p, Nesting nest, F&& f) {
    for_each_term(p, nest, 2 * p.order, [&](const Term& term) {
        const GiNaC::ex c = term_value(p, term);
        if (!c.is_zero())
            f(term, c);
    });
}
