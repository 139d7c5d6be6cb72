// CORE: the derivation engine of one generator run over a scheme type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <ginac/ginac.h>

#include "engine/spatial_derivatives.h"
#include "models/lbm_common.h"
#include "store/base.h"
#include "store/tpde.h"

// One run's engine: the scheme `lbm` (velocities, moment matrix, symbols), the
// truncation of every store of the run (`order`, `mfco`), the symbolic fields
// `fun` built on lbm's own t, x, y, z (in that argument order, so that they
// depend on exactly the symbols the stores differentiate by), and two counters
// that run on over the whole derivation: the number of the next substitution
// list file and the number in the next coefficient-symbol prefix "c%d_".
// `levels` is the number of time-derivative levels per conserved field at the
// run's default order 4; compute_all sizes its table by order + 1.
// The engine holds no store: every TPDE of a derivation is local to
// compute_all. Example: CORE<D2Q9_SRT<D2Q9_M1>> has Q 9, d 2, 27 entries in
// fun.mu whatever Q, and out_dir "default" until a run names it.
template <class Scheme> class CORE : public BASE {
  public:
    Scheme lbm;
    int levels;
    int order;
    int mfco;
    int verbose;
    int Q;
    int d;
    bool do_subs;
    FUN fun;
    int subs_list_counter;
    int coef_prefix_counter;

    CORE();

    // Adds moment equation k of one scheme step (streaming by Taylor
    // expansion, then collision) into pde[k], k < Q.
    virtual void assemble_pdes(TPDE* pde);

    // One whole derivation, from the moment equations to the written
    // equations of the conserved quantities.
    void compute_all();

    // --- Gaussian elimination of the derivatives of row r's field -----------
    void gauss_eliminate_derivatives_on_diagonal(int r, std::vector<GiNaC::ex>& bas, TPDE* abs_rhs,
                                                 int nc);
    void gauss_eliminate_derivatives_below_diagonal(int r, std::vector<GiNaC::ex>& bas,
                                                    TPDE* abs_rhs, int nc);
    void gauss_eliminate_derivatives_above_diagonal(int r, std::vector<GiNaC::ex>& bas,
                                                    TPDE* abs_rhs, int nc);

    // --- elimination of time derivatives ------------------------------------
    bool find_lowest_time_derivative(TPDE& T, int basindex, int cnt, int& t, int& x, int& y,
                                     int& z);
    void eliminate_all_spatial_orders_for_given_time_order(TPDE& T, int basindex, int time_order,
                                                           TPDE& src);
    void subs_time_derivatives_up_to_order(TPDE& T, int basindex, TPDE* row, int n);

  private:
    // The working set of one compute_all call: the field basis `bas` (the nc
    // conserved fields first, then the nn non-conserved ones), the moment
    // equations pde[0..Q-1], the rows abs_rhs[r] (the expression of field
    // bas[nc + r]), the time-derivative levels der (nc rows of L levels, level
    // k of field i holding d_t^(k+1) bas[i]), the output equations, the
    // matrices W2, W with their inverses, two scratch stores for the matrix
    // products, the substitution list with its counter, and the step number.
    struct Derivation {
        int nc, nn, L;
        std::vector<GiNaC::ex> bas;
        std::unique_ptr<TPDE[]> pde, abs_rhs, der, out;
        TPDE scratch_w2; // products with W2i
        TPDE scratch_w;  // products with Winv, and the output
        GiNaC::lst subs_list;
        GiNaC::matrix W, Winv, W2, W2i;
        int a_counter = 0;
        int step = 0;
        Derivation(int nc, int nn, int levels);
        TPDE& level(int i, int k) { return der[i * L + k]; }
    };
    // The steps of compute_all, in their order (step 1 is assemble_pdes).
    void allocate_stores(Derivation& w);
    void solve_for_nonconserved(Derivation& w);
    void eliminate_among_nonconserved(Derivation& w);
    void eliminate_nonconserved_derivatives(Derivation& w);
    void solve_for_first_time_derivatives(Derivation& w);
    void eliminate_first_time_derivatives(Derivation& w);
    void eliminate_higher_time_derivatives(Derivation& w);
    void write_conserved_equations(Derivation& w);
    // Whether some der[i][0] still holds a time derivative of a conserved field.
    bool time_derivatives_left(Derivation& w);
    void print_abs_rhs(Derivation& w);

    // 1 for Q 3; 2 for Q 5 and 9; 3 otherwise (the scheme's own rule).
    static int dimension_of(int Q) { return Q == 3 ? 1 : (Q == 5 || Q == 9) ? 2 : 3; }
    // The sweep shared by the three Gaussian-elimination routines: targets are
    // rows first..last of abs_rhs; sweep_line formats the routine's first line
    // of a sweep from its restart count.
    template <class Line>
    void gauss_sweep(int r, std::vector<GiNaC::ex>& bas, TPDE* abs_rhs, int nc, int first, int last,
                     Line sweep_line);
    // Lines marked for verbosity 1 and above: through log() only when verbose.
    void log_step(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The field basis of the run: conserved fields first.
    std::vector<GiNaC::ex> field_basis(int nc);
    // T differentiated x times by x, then y by y (d > 1), then z by z (d = 3).
    void diff_spatial(TPDE& T, int x, int y, int z);
    // T := R differentiated t times by t, then as diff_spatial.
    void derivative_of_row(TPDE& T, TPDE& R, int t, int x, int y, int z);
    // f(t, x, y, z) for the derivative orders of total order o that the
    // dimension has: t outermost, then z, y, x.
    template <class F> void for_each_orders(int o, F&& f);
    // The moment-k Taylor expansion of m along velocity column i of C.
    GiNaC::ex shifted_moment(const GiNaC::ex& m, const GiNaC::matrix& C, int i);
};

// The bodies (engine/core_impl.h) are compiled once, in engine/core.cpp, for
// the generator's three schemes; another scheme needs its line there.
extern template class CORE<D1Q3_SRT<D1Q3_M1>>;
extern template class CORE<D2Q5_SRT<D2Q5_M1>>;
extern template class CORE<D2Q9_SRT<D2Q9_M1>>;
