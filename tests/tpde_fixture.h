// Test fields of (t,x,y,z) and store comparisons shared by the store tests.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "store/tpde.h"

namespace tpde_test {

inline unsigned field_function(const char* name) {
    return GiNaC::function::register_new(GiNaC::function_options(name, 4));
}
// Registered once per test program, before any test runs.
inline const unsigned tf0 = field_function("tf0");
inline const unsigned tf1 = field_function("tf1");
inline const unsigned tf2 = field_function("tf2");

inline bool same(const GiNaC::ex& a, const GiNaC::ex& b) {
    return (a - b).expand().is_zero();
}

// Two fields over t, x, y, z, with a few parameters for the coefficients.
struct Store : ::testing::Test {
    GiNaC::symbol t{"t"}, x{"x"}, y{"y"}, z{"z"}, a{"a"}, b{"b"}, c{"c"};
    GiNaC::ex f0 = GiNaC::function(tf0, t, x, y, z);
    GiNaC::ex f1 = GiNaC::function(tf1, t, x, y, z);
    std::vector<GiNaC::ex> fields{f0, f1};

    void allocate(TPDE& p, int order, int mfco) { p.allocate(fields, order, mfco, t, x, y, z); }

    // d^nt/dt d^nx/dx d^ny/dy d^nz/dz f
    GiNaC::ex D(const GiNaC::ex& f, int nt, int nx = 0, int ny = 0, int nz = 0) const {
        return f.diff(t, nt).diff(x, nx).diff(y, ny).diff(z, nz);
    }
};

// Keys of the current product map whose entry is not 0.
inline std::set<int64_t> product_keys(const TPDE& p) {
    std::set<int64_t> keys;
    for (const auto& entry : p.products[p.buf()])
        if (!entry.second.is_zero())
            keys.insert(entry.first);
    return keys;
}

// Entries of the current product map that hold 0.
inline size_t zero_products(const TPDE& p) {
    return p.products[p.buf()].size() - product_keys(p).size();
}

// Every coefficient of the current buffers equal after expansion; reports the
// first one that differs.
inline ::testing::AssertionResult same_store(const TPDE& p, const TPDE& r) {
    if (!same(p.abs_term, r.abs_term))
        return ::testing::AssertionFailure() << "abs_term " << p.abs_term << " vs " << r.abs_term;
    for (const Derivative& d : p.walk())
        if (!same(p.linear[p.buf()][d.i], r.linear[r.buf()][d.i]))
            return ::testing::AssertionFailure()
                   << "linear " << d.i << ": " << p.linear[p.buf()][d.i] << " vs "
                   << r.linear[r.buf()][d.i];
    bool ok = true;
    std::ostringstream what;
    p.for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        if (ok && !same(p.product_value(d1, d2), r.product_value(d1, d2))) {
            ok = false;
            what << "product " << d1.i << "," << d2.i << ": " << p.product_value(d1, d2) << " vs "
                 << r.product_value(d1, d2);
        }
    });
    if (!ok)
        return ::testing::AssertionFailure() << what.str();
    return ::testing::AssertionSuccess();
}

} // namespace tpde_test
