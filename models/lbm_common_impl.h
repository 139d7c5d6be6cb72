// Bodies of the scheme class templates declared in lbm_common.h.
#pragma once

#include "models/lbm_common.h"
#include "store/problems.h"

// --- LBM ----------------------------------------------------------------------

template <class MS>
LBM<MS>::LBM(int Q_)
    : pde_type(NSE), Q(0), d(0), omega("o", "\\omega"), cs("cs", "c_s"), x("x", "\\x"),
      y("y", "\\y"), z("z", "\\z"), t("t"), dl("dl", "\\dl"), dt("dt", "\\dt"), allocated(false) {
    Q = Q_;
    d = Q == 3 ? 1 : (Q == 5 || Q == 9) ? 2 : 3;
    // All 27 rates are named whatever Q: the report tools read any of them.
    for (int k = 1; k <= max_Q; k++) {
        char name[16], latex_name[32];
        std::snprintf(name, sizeof name, "o_%d", k);
        std::snprintf(latex_name, sizeof latex_name, "\\omega_{%d}", k);
        omega_k[k - 1] = GiNaC::symbol(name, latex_name);
    }
}

template <class MS> void LBM<MS>::allocate() {
    // There are projectors for at most 27 velocities.
    if (Q < 1 || Q > max_Q) {
        std::printf("error @ lbm_common: Q = %d\n", Q);
        problems::count();
    }
    if (allocated)
        return;
    GiNaC::matrix C = velocities();
    MS::setM(M, C);
    Minv = M.inverse();
    for (int i = 0; i < std::min(Q, max_Q); i++)
        E[i] = diagonal_matrix(Q, [i](int r) { return r == i ? 1 : 0; });
    // Q = 0 gives the empty identity; a negative Q has no matrix size.
    if (Q >= 0)
        I = diagonal_matrix(Q, [](int) { return 1; });
    allocated = true;
}

template <class MS> void LBM<MS>::setM(GiNaC::matrix& M_) {
    GiNaC::matrix C = velocities();
    MS::setM(M_, C);
}

template <class MS> GiNaC::ex LBM<MS>::get_moments_eq(int k, FUN& fun) {
    GiNaC::matrix C = velocities();
    return MS::get_moments_eq(k, fun, GiNaC::ex(cs), C);
}

template <class MS> void LBM<MS>::setS(GiNaC::matrix& S) {
    // Moment i relaxes with its own rate o_{i+1}; there are 27 of them.
    S = diagonal_matrix(Q, [this](int i) { return i < max_Q ? GiNaC::ex(omega_k[i]) : 0; });
}

template <class MS> GiNaC::ex LBM<MS>::get_moments(int k, FUN& fun) {
    // Moment 0 is the density; for Navier-Stokes moments 1..d are the momenta
    // rho u, rho v, rho w; every other moment is a free field mu[k].
    if (k == 0)
        return fun.rho;
    if (pde_type == NSE && k >= 1 && k <= d) {
        const GiNaC::ex* velocity[3] = {&fun.u, &fun.v, &fun.w};
        return fun.rho * *velocity[k - 1];
    }
    // A record without moment fields (the report tools') has none to give.
    if (k < 0 || k >= int(fun.mu.size()))
        return 0;
    return fun.mu[k];
}

// --- lattices -----------------------------------------------------------------

namespace lbm_detail {

// C := the rows x cols integer matrix of table, row by row.
inline void fill_velocities(GiNaC::matrix& C, int rows, int cols, const int* table) {
    C = GiNaC::matrix(rows, cols);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++)
            C(r, c) = table[r * cols + c];
}

} // namespace lbm_detail

template <class MS> void D1Q3<MS>::setC(GiNaC::matrix& C) {
    static const int velocities[1][3] = {
        {0, 1, -1}, // x
    };
    lbm_detail::fill_velocities(C, 1, 3, &velocities[0][0]);
}

template <class MS> void D2Q5<MS>::setC(GiNaC::matrix& C) {
    static const int velocities[2][5] = {
        {0, 1, 0, -1, 0}, // x
        {0, 0, 1, 0, -1}, // y
    };
    lbm_detail::fill_velocities(C, 2, 5, &velocities[0][0]);
}

template <class MS> void D2Q9<MS>::setC(GiNaC::matrix& C) {
    static const int velocities[2][9] = {
        {0, 1, 0, -1, 0, 1, -1, -1, 1}, // x
        {0, 0, 1, 0, -1, 1, 1, -1, -1}, // y
    };
    lbm_detail::fill_velocities(C, 2, 9, &velocities[0][0]);
}

// --- single relaxation time ---------------------------------------------------

namespace lbm_detail {

// A = omega I: every moment relaxes with the one rate.
template <class Scheme> void srt_matrix(Scheme& s, GiNaC::matrix& A) {
    A = diagonal_matrix(s.Q, [&s](int) { return GiNaC::ex(s.omega); });
}

} // namespace lbm_detail

template <class MS> void D1Q3_SRT<MS>::setA(GiNaC::matrix& A, GiNaC::ex&, GiNaC::ex&, GiNaC::ex&) {
    lbm_detail::srt_matrix(*this, A);
}

template <class MS> void D2Q5_SRT<MS>::setA(GiNaC::matrix& A, GiNaC::ex&, GiNaC::ex&, GiNaC::ex&) {
    lbm_detail::srt_matrix(*this, A);
}

template <class MS> void D2Q9_SRT<MS>::setA(GiNaC::matrix& A, GiNaC::ex&, GiNaC::ex&, GiNaC::ex&) {
    lbm_detail::srt_matrix(*this, A);
}
