// Substitution of a field v, occurring inside the coefficients, by an
// expansion R.
#include <iostream>
#include <memory>

#include "store/problems.h"
#include "store/tpde.h"

using GiNaC::ex;

namespace {

// Largest power of v that can be substituted.
constexpr int max_hdeg = 100;

} // namespace

void TPDE::subs_polynomial(GiNaC::ex v, TPDE& R, int version) {
    for (int n = 1; n <= 100; ++n) {
        if (degree(v) < 1)
            return;
        std::cout << "subs_polynomial it " << n << std::endl;
        switch (version) {
        case 1:
            subs_polynomial1(v, R);
            break;
        case 2:
            subs_polynomial2(v, R);
            break;
        case 3:
            subs_polynomial3(v, R);
            break;
        default:
            std::cout << "subs_polynomial: unknown version " << version << std::endl;
            problems::count();
        }
    }
}

void TPDE::subs_polynomial1(GiNaC::ex v, TPDE& R) {
    const ex e = raw();
    if (e.degree(v) <= 0)
        return;
    const ex e2 = e.subs(v == R.raw()).expand();
    empty();
    eat(e2);
}

void TPDE::subs_polynomial2(GiNaC::ex v, TPDE& R) {
    const ex Rr = R.raw();
    // c = c0 + rest, c0 free of v; false when there is no rest.
    auto split = [&v](const ex& c, ex& c0, ex& rest) {
        c0 = c.subs(v == 0).expand();
        rest = (c - c0).expand();
        return !rest.is_zero();
    };
    ex c0, rest;

    std::cout << "0D" << std::endl;
    if (split(abs_term, c0, rest)) {
        abs_term = c0;
        eat(rest.subs(v == Rr));
    }

    std::cout << "1D" << std::endl;
    for_each_derivative([&](const Derivative& d) {
        ex& c = linear[buf()][d.i];
        if (c.is_zero() || !split(c, c0, rest))
            return;
        c = c0;
        eat(rest.subs(v == Rr) * derivatives[d.i]);
    });

    // eat() may insert into the map: look each pair up afresh.
    std::cout << "2D" << std::endl;
    for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        const auto it = products[buf()].find(pair_key(d1.i, d2.i));
        if (it == products[buf()].end() || it->second.is_zero() || !split(it->second, c0, rest))
            return;
        if (c0.is_zero())
            products[buf()].erase(it);
        else
            it->second = c0;
        eat(rest.subs(v == Rr) * derivatives[d1.i] * derivatives[d2.i]);
    });
}

// Every coefficient c = sum_k c_k v^k; the store becomes
// sum_k (the c_k as a store) R^k, each product truncated.
void TPDE::subs_polynomial3(GiNaC::ex v, TPDE& R) {
    const int ld = ldegree(v);
    const int hd = degree(v);
    if (ld == 0 && hd == 0)
        return;
    if (ld < 0 || hd > max_hdeg) {
        std::cout << "subs_polynomial3 error: incorrect degrees of polynomials to work with"
                  << std::endl;
        std::cout << "ldeg: " << ld << std::endl;
        std::cout << "hdeg: " << hd << " max_hdeg: " << max_hdeg << std::endl;
        problems::count();
        return;
    }

    TPDE Rc;
    Rc.copy(R);
    swap();
    products[buf()].clear();
    empty(linear[buf()]);

    // parts[k] holds the coefficients of v^k; set up at its first non-zero one.
    std::vector<std::unique_ptr<TPDE>> parts(hd + 1);
    auto part = [&](int k) -> TPDE& {
        if (!parts[k]) {
            parts[k] = std::make_unique<TPDE>();
            parts[k]->allocate(fields, order, mfco, t, x, y, z);
        }
        return *parts[k];
    };
    // Keeps coeff(v, 0) of c and hands coeff(v, k) to put(part k, ...); a
    // coefficient without v is its own coeff(v, 0) and has no other.
    auto split = [&](const ex& c, ex& keep, auto put) {
        if (!c.has(v)) {
            keep = c;
            return;
        }
        for (int k = 1; k <= hd; ++k) {
            const ex ck = c.coeff(v, k);
            if (!ck.is_zero())
                put(part(k), ck);
        }
        keep = c.coeff(v, 0);
    };

    split(ex(abs_term), abs_term, [](TPDE& P, const ex& ck) { P.abs_term = ck; });

    const ex* const lin_old = linear[other()];
    for_each_derivative([&](const Derivative& d) {
        const ex& c = lin_old[d.i];
        if (c.is_zero())
            return;
        split(c, linear[buf()][d.i], [&d](TPDE& P, const ex& ck) { P.linear[P.buf()][d.i] = ck; });
    });

    const product_map& prod_old = products[other()];
    product_map& prod_new = products[buf()];
    for_each_stored_pair(prod_old, [&](int64_t key, const ex& c) {
        if (c.is_zero())
            return;
        ex keep;
        split(c, keep, [key](TPDE& P, const ex& ck) { P.products[P.buf()][key] = ck; });
        if (!keep.is_zero())
            prod_new.emplace(key, keep);
    });

    // R^k from R^(k-1), normalised before use. An absent part would add 0.
    int top = hd;
    while (top > 0 && !parts[top])
        --top;
    TPDE P;
    for (int k = 1; k <= top; ++k) {
        if (k == 1)
            P.copy(Rc);
        else
            P.mul(Rc);
        P.normal();
        if (!parts[k])
            continue;
        parts[k]->mul(P);
        add(*parts[k]);
    }
    normal();
}

bool TPDE::subs_polynomial3_worker(GiNaC::ex v, TPDE& /*R*/, GiNaC::ex& c) {
    const int ld = c.ldegree(v);
    const int hd = c.degree(v);
    if (ld == 0 && hd == 0)
        return true;
    if (ld >= 0 && hd <= 2) {
        c = c.coeff(v, 0);
        return true;
    }
    std::cout << "subs_polynomial3_worker error: incorrect degrees of polynomials to work with"
              << std::endl;
    std::cout << "ldeg: " << ld << std::endl;
    std::cout << "hdeg: " << hd << std::endl;
    problems::count();
    return false;
}
