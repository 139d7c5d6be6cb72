// The moment sets M1 of the three lattices: the rows of the moment matrix as
// polynomials in the velocity components, and the equilibrium moments.
#pragma once

#include <ginac/ginac.h>

#include "models/fields.h"

// A moment set has no data and two static routines. Its n moments (n = the
// lattice's velocity count) are the rows of M: moment k of populations f is
// sum_i M(k, i) f_i, column i belonging to velocity i. C is the lattice's d x Q
// velocity matrix (row 0 the x components, row 1 the y components).
// setM replaces M by the n x n moment matrix built from C. get_moments_eq gives
// equilibrium moment k in fun.rho, fun.u, fun.v and cs (unexpanded), the
// moment of row k under a Gaussian of mass rho, mean (u, v), variance cs^2;
// 0 for k outside 0..n-1. C is accepted there and not read.

// Rows 1, cx, cx^2.
struct D1Q3_M1 {
    static constexpr int n = 3;
    static void setM(GiNaC::matrix& M, GiNaC::matrix& C);
    static GiNaC::ex get_moments_eq(int k, FUN& fun, GiNaC::ex cs, GiNaC::matrix& C);
};

// Rows 1, cx, cy, cx^2, cy^2.
struct D2Q5_M1 {
    static constexpr int n = 5;
    static void setM(GiNaC::matrix& M, GiNaC::matrix& C);
    static GiNaC::ex get_moments_eq(int k, FUN& fun, GiNaC::ex cs, GiNaC::matrix& C);
};

// Rows 1, cx, cy, cx cy, cx^2, cy^2, cx^2 cy, cx cy^2, cx^2 cy^2.
struct D2Q9_M1 {
    static constexpr int n = 9;
    static void setM(GiNaC::matrix& M, GiNaC::matrix& C);
    static GiNaC::ex get_moments_eq(int k, FUN& fun, GiNaC::ex cs, GiNaC::matrix& C);
};
