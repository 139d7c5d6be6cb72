// The scheme classes: LBM over a moment set, the lattices D1Q3, D2Q5, D2Q9
// and their single-relaxation-time variants.
#pragma once

#include <algorithm>
#include <cstdio>

#include <ginac/ginac.h>

#include "models/fields.h"
#include "models/moments.h"

// Values of LBM::pde_type: the kind of equation derived.
constexpr int NSE = 0; // Navier-Stokes: the momenta are conserved
constexpr int ADE = 1; // advection-diffusion: only the density is conserved

// Largest velocity count: there are this many projectors E and rates omega_k.
constexpr int max_Q = 27;

// n x n matrix with entry(i) at (i, i) and 0 elsewhere.
template <class Entry> GiNaC::matrix diagonal_matrix(int n, Entry entry) {
    GiNaC::matrix D(n, n);
    for (int i = 0; i < n; i++)
        D(i, i) = entry(i);
    return D;
}

// The symbolic description of one scheme with moment set MS. Q velocities
// (= moments) in d dimensions (1 for Q 3; 2 for Q 5, 9; 3 otherwise). After
// allocate(): M is the Q x Q moment matrix (row k moment k, column i velocity
// i), Minv its inverse, E[i] (i < min(Q, 27)) the projector with one 1 at
// (i, i), I the identity; before, and E[Q..26] always, GiNaC's default 1 x 1
// matrix. The symbols belong to this object: another scheme's "x" is another
// symbol, so everything of one run is built from one scheme's t, x, y, z.
// omega_k[k-1] is "o_k" for k = 1..27 whatever Q. Owned by exact type (the
// destructor is not virtual); the lattice supplies setC, the collision class
// setA. Example: D1Q3_SRT<D1Q3_M1> has Q 3, d 1, M rows (1,1,1), (0,1,-1),
// (0,1,1) after allocate().
template <class MS> class LBM {
  public:
    int pde_type;
    int Q;
    int d;
    GiNaC::matrix M;
    GiNaC::matrix Minv;
    GiNaC::matrix E[max_Q];
    GiNaC::matrix I;
    GiNaC::symbol omega;
    GiNaC::symbol omega_k[max_Q];
    GiNaC::symbol cs;
    GiNaC::symbol x;
    GiNaC::symbol y;
    GiNaC::symbol z;
    GiNaC::symbol t;
    GiNaC::symbol dl;
    GiNaC::symbol dt;
    bool allocated;

    explicit LBM(int Q);

    // The virtual operations, in slot order. setC, collision and setA do
    // nothing here: the lattice fills C, the collision class A.
    virtual void setC(GiNaC::matrix& /*C*/) {}
    virtual void collision(GiNaC::matrix&, GiNaC::matrix&, GiNaC::ex&, GiNaC::ex&, GiNaC::ex&,
                           GiNaC::ex&) {}
    virtual void setM(GiNaC::matrix& M);
    virtual GiNaC::ex get_moments_eq(int k, FUN& fun);
    virtual void setA(GiNaC::matrix& /*A*/, GiNaC::ex& /*u*/, GiNaC::ex& /*v*/, GiNaC::ex& /*w*/) {}
    virtual void setS(GiNaC::matrix& S);
    virtual GiNaC::ex get_moments(int k, FUN& fun);

    // Builds M, Minv, E and I on the first call; later calls do nothing.
    void allocate();

  private:
    GiNaC::matrix velocities() {
        GiNaC::matrix C;
        setC(C);
        return C;
    }
};

// --- lattices: the velocity sets ---------------------------------------------
// Velocity 0 is at rest, then the axes (+x, +y, -x, -y), then in D2Q9 the
// diagonals (+x+y, -x+y, -x-y, +x-y). C is d x Q, column i velocity i.

template <class MS> class D1Q3 : public LBM<MS> {
  public:
    D1Q3() : LBM<MS>(3) {}
    void setC(GiNaC::matrix& C) override;
};

template <class MS> class D2Q5 : public LBM<MS> {
  public:
    D2Q5() : LBM<MS>(5) {}
    void setC(GiNaC::matrix& C) override;
};

template <class MS> class D2Q9 : public LBM<MS> {
  public:
    D2Q9() : LBM<MS>(9) {}
    void setC(GiNaC::matrix& C) override;
};

// --- single relaxation time: A = omega I, whatever u, v, w ---------------------

template <class MS> class D1Q3_SRT : public D1Q3<MS> {
  public:
    void setA(GiNaC::matrix& A, GiNaC::ex& u, GiNaC::ex& v, GiNaC::ex& w) override;
};

template <class MS> class D2Q5_SRT : public D2Q5<MS> {
  public:
    void setA(GiNaC::matrix& A, GiNaC::ex& u, GiNaC::ex& v, GiNaC::ex& w) override;
};

template <class MS> class D2Q9_SRT : public D2Q9<MS> {
  public:
    void setA(GiNaC::matrix& A, GiNaC::ex& u, GiNaC::ex& v, GiNaC::ex& w) override;
};

#include "models/lbm_common_impl.h"
