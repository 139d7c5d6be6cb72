// TPDE: arithmetic of whole stores and queries over their coefficients.
#include <algorithm>
#include <cassert>
#include <iostream>
#include <unordered_map>

#include "store/problems.h"
#include "store/tpde.h"

using GiNaC::ex;

namespace {

size_t pair_count(const TPDE& s) {
    const size_t P = s.walk().size();
    return P * (P + 1) / 2;
}

ex product_or_zero(const TPDE::product_map& m, int64_t key) {
    const auto it = m.find(key);
    return it == m.end() ? ex(0) : it->second;
}

bool differ(const ex& a, const ex& b) {
    return !(a - b).is_zero();
}

} // namespace

void TPDE::add(TPDE& B) {
    if (B.order != order || B.field_count != field_count) {
        std::cout << "ERROR: TPDE::add() incompatible structures in addition" << std::endl;
        problems::count();
        return;
    }
    abs_term += B.abs_term;
    const ex* bl = B.linear[B.buf()];
    ex* l = linear[buf()];
    for_each_derivative([&](const Derivative& d) {
        if (!bl[d.i].is_zero())
            l[d.i] += bl[d.i];
    });
    product_map& mine = products[buf()];
    B.for_each_stored_pair(B.products[B.buf()],
                           [&](int64_t key, const ex& v) { add_product(mine, key, v); });
}

void TPDE::mul(ex s) {
    abs_term = abs_term * s;
    ex* l = linear[buf()];
    for_each_derivative([&](const Derivative& d) {
        if (!l[d.i].is_zero())
            l[d.i] = l[d.i] * s;
    });
    for_each_stored_pair(products[buf()], [&](int64_t, ex& v) {
        if (!v.is_zero())
            v = v * s;
    });
}

void TPDE::mul(TPDE& B) {
    assert(&B != this && B.order == order && B.field_count == field_count);
    swap();
    const int nb = buf(), ob = other();
    products[nb].clear();
    empty(linear[nb]);
    const ex A = abs_term;
    const ex& Babs = B.abs_term;
    const ex* bl = B.linear[B.buf()];
    const product_map& bp = B.products[B.buf()];
    const product_map& old_p = products[ob];
    ex* l = linear[nb];
    const ex* old_l = linear[ob];
    abs_term = A * Babs;

    // (a + l + p)(b + l' + p') = ab + (l b + a l') + (p b + a p' + l l') + ...
    // A zero factor only ever gives a zero term: skip forming it.
    for_each_derivative([&](const Derivative& d) {
        const bool has_old = !old_l[d.i].is_zero(), has_b = !bl[d.i].is_zero();
        if (has_old && has_b)
            l[d.i] = old_l[d.i] * Babs + A * bl[d.i];
        else if (has_old)
            l[d.i] = old_l[d.i] * Babs;
        else if (has_b)
            l[d.i] = A * bl[d.i];
    });

    // p b + a p' over the pairs stored on either side; a pair absent from
    // both would get 0.
    product_map& np = products[nb];
    auto within_mfco = [&](int64_t key) {
        return total_order(first_of(key)) + total_order(second_of(key)) <= mfco;
    };
    for_each_stored_pair(old_p, [&](int64_t key, const ex& po) {
        if (!po.is_zero() && within_mfco(key))
            add_product(np, key, po * Babs + A * product_or_zero(bp, key));
    });
    B.for_each_stored_pair(bp, [&](int64_t key, const ex& pb) {
        if (within_mfco(key) && product_or_zero(old_p, key).is_zero())
            add_product(np, key, A * pb);
    });

    // l l': every ordered pair, so a cross pair receives l1 l2' + l2 l1'.
    std::vector<const Derivative*> b_linear;
    for_each_derivative([&](const Derivative& d) {
        if (!bl[d.i].is_zero())
            b_linear.push_back(&d);
    });
    for_each_derivative([&](const Derivative& d1) {
        if (old_l[d1.i].is_zero())
            return;
        for (const Derivative* d2 : b_linear)
            if (d1.n + d2->n <= mfco)
                add_product(np, pair_key(d1.i, d2->i), old_l[d1.i] * bl[d2->i]);
    });
}

namespace {

// Applies op to every coefficient of the current buffer. Absent pairs stay
// absent (op(0) is 0) and entries that become 0 go.
template <class Op> void transform_all(TPDE& s, Op op) {
    s.abs_term = op(s.abs_term);
    ex* l = s.linear[s.buf()];
    s.for_each_derivative([&](const Derivative& d) { l[d.i] = op(l[d.i]); });
    TPDE::product_map& m = s.products[s.buf()];
    s.for_each_stored_pair(m, [&](int64_t, ex& v) { v = op(v); });
    for (auto it = m.begin(); it != m.end();)
        it = it->second.is_zero() ? m.erase(it) : std::next(it);
}

} // namespace

void TPDE::expand() {
    transform_all(*this, [](const ex& e) { return e.expand(); });
}

namespace {

// expand(normal(e)), remembered: the engine normalises the same coefficients
// again and again (rows that did not change since the last normalisation).
// Cleared when full, to keep memory bounded.
ex normal_form(const ex& e) {
    if (GiNaC::is_a<GiNaC::numeric>(e) || GiNaC::is_a<GiNaC::symbol>(e))
        return e.normal().expand();
    static std::unordered_map<ex, ex, std::hash<ex>, GiNaC::ex_is_equal> memo;
    constexpr size_t memo_limit = 1 << 15;
    const auto it = memo.find(e);
    if (it != memo.end())
        return it->second;
    const ex r = e.normal().expand();
    if (memo.size() >= memo_limit)
        memo.clear();
    memo.emplace(e, r);
    return r;
}

} // namespace

void TPDE::normal() {
    transform_all(*this, normal_form);
}

ex TPDE::raw() {
    GiNaC::exvector terms;
    terms.push_back(abs_term);
    const ex* l = linear[buf()];
    for_each_derivative([&](const Derivative& d) {
        if (!l[d.i].is_zero())
            terms.push_back(l[d.i] * derivatives[d.i]);
    });
    const int64_t ts = table_size;
    for_each_stored_pair(products[buf()], [&](int64_t key, const ex& v) {
        if (!v.is_zero())
            terms.push_back(v * derivatives[key % ts] * derivatives[key / ts]);
    });
    return GiNaC::dynallocate<GiNaC::add>(terms);
}

bool TPDE::is_empty() {
    if (!abs_term.is_zero())
        return false;
    const ex* l = linear[buf()];
    for (const Derivative& d : walk())
        if (!l[d.i].is_zero())
            return false;
    bool empty = true;
    for_each_stored_pair(products[buf()], [&](int64_t, const ex& v) {
        if (!v.is_zero())
            empty = false;
    });
    return empty;
}

bool TPDE::compare(TPDE& B) {
    if (B.field_count != field_count || B.order != order)
        return false;
    if (differ(abs_term, B.abs_term))
        return false;
    const ex* l = linear[buf()];
    const ex* bl = B.linear[B.buf()];
    for (const Derivative& d : walk())
        if (differ(l[d.i], bl[d.i]))
            return false;
    // A pair differs only where at least one side holds an entry.
    const product_map& mine = products[buf()];
    const product_map& theirs = B.products[B.buf()];
    bool same = true;
    auto check = [&](const product_map& m, const product_map& other_map) {
        for_each_stored_pair(m, [&](int64_t key, const ex& v) {
            if (same && differ(v, product_or_zero(other_map, key)))
                same = false;
        });
    };
    check(mine, theirs);
    if (same)
        check(theirs, mine);
    return same;
}

int TPDE::ldegree(ex& v) {
    int m = std::min(100, abs_term.ldegree(v));
    const ex* l = linear[buf()];
    for (const Derivative& d : walk())
        m = std::min(m, l[d.i].ldegree(v));
    const size_t stored = for_each_stored_pair(
        products[buf()], [&](int64_t, const ex& c) { m = std::min(m, c.ldegree(v)); });
    // Absent pairs count as 0, whose degree is 0.
    if (stored < pair_count(*this))
        m = std::min(m, 0);
    return m;
}

int TPDE::degree(ex& v) {
    int m = std::max(0, abs_term.degree(v));
    const ex* l = linear[buf()];
    for (const Derivative& d : walk())
        m = std::max(m, l[d.i].degree(v));
    for_each_stored_pair(products[buf()],
                         [&](int64_t, const ex& c) { m = std::max(m, c.degree(v)); });
    return m;
}

bool TPDE::nonzero_coeff(int q, int t_, int x_, int y_, int z_) {
    const long i = ind(q, t_, x_, y_, z_);
    if (!linear[buf()][i].is_zero())
        return true;
    // A product holding D, whichever factor it is; through the map when that
    // is the shorter way.
    const product_map& m = products[buf()];
    if (m.size() < walk().size()) {
        bool found = false;
        for_each_stored_pair(m, [&](int64_t key, const ex& v) {
            if (!found && (first_of(key) == i || second_of(key) == i) && !v.is_zero())
                found = true;
        });
        return found;
    }
    for (const Derivative& d2 : walk())
        if (!product_or_zero(m, pair_key(i, d2.i)).is_zero())
            return true;
    return false;
}

bool TPDE::get_der_index(ex e, int& q, int& t_, int& x_, int& y_, int& z_) {
    q = t_ = x_ = y_ = z_ = 0;
    for (const Derivative& d : walk())
        if (derivatives[d.i].is_equal(e)) {
            q = d.q;
            t_ = d.t;
            x_ = d.x;
            y_ = d.y;
            z_ = d.z;
            return true;
        }
    return false;
}
