// Helpers for the tests of the store transformations: setting single
// coefficients and checking a whole store against what it must hold.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <ginac/ginac.h>
#include <gtest/gtest.h>

#include "store/tpde.h"

// A derivative by field number and orders in t, x, y, z.
struct Der {
    int q, t, x, y, z;
};

inline std::string describe(const Derivative& d) {
    std::ostringstream os;
    os << "f" << d.q << "(t" << d.t << " x" << d.x << " y" << d.y << " z" << d.z << ")";
    return os.str();
}

inline long flat(const TPDE& s, Der d) {
    return s.ind(d.q, d.t, d.x, d.y, d.z);
}

inline GiNaC::ex& lin(TPDE& s, Der d) {
    return s.linear[s.buf()][flat(s, d)];
}

inline GiNaC::ex& prod(TPDE& s, Der a, Der b) {
    return s.data_w(a.q, a.t, a.x, a.y, a.z, b.q, b.t, b.x, b.y, b.z);
}

inline GiNaC::ex prod_at(const TPDE& s, int64_t key) {
    const auto it = s.products[s.buf()].find(key);
    return it == s.products[s.buf()].end() ? GiNaC::ex(0) : it->second;
}

inline GiNaC::ex der(const TPDE& s, Der d) {
    return s.derivatives[flat(s, d)];
}

// Equal as rational functions (the fields count as indeterminates).
inline bool same(const GiNaC::ex& a, const GiNaC::ex& b) {
    return (a - b).normal().expand().is_zero();
}

// What a store must hold; every coefficient not listed must be 0.
struct Content {
    GiNaC::ex abs = 0;
    std::vector<std::pair<Der, GiNaC::ex>> linear;
    std::vector<std::tuple<Der, Der, GiNaC::ex>> products;
};

inline void expect_content(const TPDE& s, const Content& want) {
    std::map<long, GiNaC::ex> lin_want;
    for (const auto& l : want.linear)
        lin_want[flat(s, l.first)] += l.second;
    std::map<int64_t, GiNaC::ex> prod_want;
    for (const auto& p : want.products)
        prod_want[s.pair_key(flat(s, std::get<0>(p)), flat(s, std::get<1>(p)))] += std::get<2>(p);

    EXPECT_TRUE(same(s.abs_term, want.abs))
        << "abs_term: got " << s.abs_term << ", expected " << want.abs;
    s.for_each_derivative([&](const Derivative& d) {
        const GiNaC::ex got = s.linear[s.buf()][d.i];
        const GiNaC::ex exp = lin_want.count(d.i) ? lin_want[d.i] : GiNaC::ex(0);
        EXPECT_TRUE(same(got, exp))
            << "linear " << describe(d) << ": got " << got << ", expected " << exp;
    });
    s.for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        const int64_t key = s.pair_key(d1.i, d2.i);
        const GiNaC::ex got = prod_at(s, key);
        const GiNaC::ex exp = prod_want.count(key) ? prod_want[key] : GiNaC::ex(0);
        EXPECT_TRUE(same(got, exp)) << "product " << describe(d1) << " " << describe(d2) << ": got "
                                    << got << ", expected " << exp;
    });
}

// The two stores (same fields and orders) hold equal expansions.
inline void expect_same_store(const TPDE& a, const TPDE& b) {
    EXPECT_TRUE(same(a.abs_term, b.abs_term))
        << "abs_term: " << a.abs_term << " against " << b.abs_term;
    a.for_each_derivative([&](const Derivative& d) {
        const GiNaC::ex ga = a.linear[a.buf()][d.i], gb = b.linear[b.buf()][d.i];
        EXPECT_TRUE(same(ga, gb)) << "linear " << describe(d) << ": " << ga << " against " << gb;
    });
    a.for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        const int64_t key = a.pair_key(d1.i, d2.i);
        const GiNaC::ex ga = prod_at(a, key), gb = prod_at(b, key);
        EXPECT_TRUE(same(ga, gb)) << "product " << describe(d1) << " " << describe(d2) << ": " << ga
                                  << " against " << gb;
    });
}

// Fills a store with the given content (added to what it holds).
inline void fill(TPDE& s, const Content& c) {
    s.abs_term += c.abs;
    for (const auto& l : c.linear)
        lin(s, l.first) += l.second;
    for (const auto& p : c.products)
        prod(s, std::get<0>(p), std::get<1>(p)) += std::get<2>(p);
}
