// The moment sets M1: moment matrices and equilibrium moments.
#include "models/moments.h"

namespace {

// c^n as a product of n factors, so that 0^0 never reaches GiNaC's pow
// (which throws on it): c^0 is 1 for every c.
GiNaC::ex power(const GiNaC::ex& c, int n) {
    GiNaC::ex p = 1;
    for (int i = 0; i < n; i++)
        p = p * c;
    return p;
}

// Exponents (of cx, of cy) of each row of a moment set.
struct Row {
    int px, py;
};

// M(k, i) = cx_i^px(k) cy_i^py(k), for the n rows and n velocities.
void fill_moment_matrix(GiNaC::matrix& M, const GiNaC::matrix& C, const Row* rows, int n) {
    M = GiNaC::matrix(n, n);
    const bool planar = C.rows() > 1;
    for (int i = 0; i < n; i++) {
        const GiNaC::ex cx = C(0, i);
        const GiNaC::ex cy = planar ? C(1, i) : GiNaC::ex(0);
        for (int k = 0; k < n; k++)
            M(k, i) = power(cx, rows[k].px) * power(cy, rows[k].py);
    }
}

} // namespace

// --- D1Q3_M1 ------------------------------------------------------------------

void D1Q3_M1::setM(GiNaC::matrix& M, GiNaC::matrix& C) {
    static const Row rows[n] = {
        {0, 0}, // 1
        {1, 0}, // cx
        {2, 0}, // cx^2
    };
    fill_moment_matrix(M, C, rows, n);
}

GiNaC::ex D1Q3_M1::get_moments_eq(int k, FUN& fun, GiNaC::ex cs, GiNaC::matrix&) {
    const GiNaC::ex &rho = fun.rho, &u = fun.u;
    switch (k) {
    case 0:
        return rho;
    case 1:
        return rho * u;
    case 2:
        return rho * (u * u + cs * cs);
    default:
        return 0;
    }
}

// --- D2Q5_M1 ------------------------------------------------------------------

void D2Q5_M1::setM(GiNaC::matrix& M, GiNaC::matrix& C) {
    static const Row rows[n] = {
        {0, 0}, // 1
        {1, 0}, // cx
        {0, 1}, // cy
        {2, 0}, // cx^2
        {0, 2}, // cy^2
    };
    fill_moment_matrix(M, C, rows, n);
}

GiNaC::ex D2Q5_M1::get_moments_eq(int k, FUN& fun, GiNaC::ex cs, GiNaC::matrix&) {
    const GiNaC::ex &rho = fun.rho, &u = fun.u, &v = fun.v;
    switch (k) {
    case 0:
        return rho;
    case 1:
        return rho * u;
    case 2:
        return rho * v;
    case 3:
        return rho * (u * u + cs * cs);
    case 4:
        return rho * (v * v + cs * cs);
    default:
        return 0;
    }
}

// --- D2Q9_M1 ------------------------------------------------------------------

void D2Q9_M1::setM(GiNaC::matrix& M, GiNaC::matrix& C) {
    static const Row rows[n] = {
        {0, 0}, // 1
        {1, 0}, // cx
        {0, 1}, // cy
        {1, 1}, // cx cy
        {2, 0}, // cx^2
        {0, 2}, // cy^2
        {2, 1}, // cx^2 cy
        {1, 2}, // cx cy^2
        {2, 2}, // cx^2 cy^2
    };
    fill_moment_matrix(M, C, rows, n);
}

GiNaC::ex D2Q9_M1::get_moments_eq(int k, FUN& fun, GiNaC::ex cs, GiNaC::matrix&) {
    const GiNaC::ex &rho = fun.rho, &u = fun.u, &v = fun.v;
    switch (k) {
    case 0:
        return rho;
    case 1:
        return rho * u;
    case 2:
        return rho * v;
    case 3:
        return rho * (u * v);
    case 4:
        return rho * (u * u + cs * cs);
    case 5:
        return rho * (v * v + cs * cs);
    case 6:
        return rho * (u * u * v + v * cs * cs);
    case 7:
        return rho * (u * v * v + u * cs * cs);
    case 8:
        return rho * (u * u * v * v + cs * cs * (u * u + v * v) + cs * cs * cs * cs);
    default:
        return 0;
    }
}
