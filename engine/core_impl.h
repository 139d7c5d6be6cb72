// Bodies of the CORE template; included only by engine/core.cpp.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <iostream>
#include <memory>

#include "store/problems.h"

// --- construction ------------------------------------------------------------

template <class S>
CORE<S>::CORE()
    : BASE(), lbm(), levels(5), order(4), mfco(4), verbose(0), Q(lbm.Q), d(dimension_of(Q)),
      do_subs(false), fun(), subs_list_counter(0), coef_prefix_counter(0) {
    // The member initialisers above rely on declaration order: lbm is built first, then Q is read
    // from it, then d is worked out from Q. Moving lbm below either of them in the class would
    // make these read an unbuilt scheme.
    set_out_dir("default");
    fun.rho = frho(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.u = fu(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.v = fv(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.w = fw(lbm.t, lbm.x, lbm.y, lbm.z);
    // The loop bound does not depend on Q, but field_basis indexes fun.mu up to Q - 1, so the
    // count must be at least the Q of each scheme in use.
    for (int k = 0; k < moment_field_count; ++k)
        fun.mu.push_back(moment_field(k, lbm.t, lbm.x, lbm.y, lbm.z));
}

// --- helpers -----------------------------------------------------------------

template <class S> void CORE<S>::log_step(const char* fmt, ...) {
    // Leaving before the formatting makes a quiet run skip the text work. The arguments are still
    // evaluated by the caller, so a step++ among them counts at verbosity 0 as well.
    if (verbose == 0)
        return;
    va_list ap;
    va_start(ap, fmt);
    const std::string msg = vformat_string(fmt, ap);
    va_end(ap);
    // The finished text goes in as an argument of "%s", because a percent sign inside it would
    // otherwise be read as a second format.
    log("%s", msg.c_str());
}

// Differentiates T in place, one first derivative at a time; direction 0 of diff_worker is t, 1 to
// 3 are x, y, z. Orders in a direction that the dimension lacks are skipped without notice, which
// agrees with for_each_orders handing out 0 for them.
template <class S> void CORE<S>::diff_spatial(TPDE& T, int x, int y, int z) {
    for (int k = 0; k < x; ++k)
        T.diff_worker(1);
    if (d > 1)
        for (int k = 0; k < y; ++k)
            T.diff_worker(2);
    if (d == 3)
        for (int k = 0; k < z; ++k)
            T.diff_worker(3);
}

// The derivatives are taken on the copy in T, so the row R can serve again for the next
// derivative. Whatever T held before is replaced, which lets callers reuse one scratch store over
// a whole loop.
template <class S> void CORE<S>::derivative_of_row(TPDE& T, TPDE& R, int t, int x, int y, int z) {
    T.copy(R);
    for (int k = 0; k < t; ++k)
        T.diff_worker(0);
    diff_spatial(T, x, y, z);
}

// With d = 2, order 4 and o = 1 the calls are f(0,1,0,0), f(0,0,1,0), f(1,0,0,0): pure space
// derivatives come before those with time. The elimination loops depend on this sequence within
// one total order.
template <class S> template <class F> void CORE<S>::for_each_orders(int o, F&& f) {
    for (int t = 0; t <= order; ++t)
        for (int z = 0; z <= (d == 3 ? order : 0); ++z)
            for (int y = 0; y <= (d > 1 ? order : 0); ++y)
                for (int x = 0; x <= order; ++x)
                    if (t + x + y + z == o)
                        f(t, x, y, z);
}

// Positions in this vector are a contract: index below nc is a conserved field, and row r of
// abs_rhs belongs to bas[nc + r]. D2Q9 with NSE gives nc = 3 and rho, u, v, mu[3] to mu[8], nine
// entries. With ADE nc is 1 and the list is rho, mu[1] to mu[8], u, v, eleven entries.
template <class S> std::vector<GiNaC::ex> CORE<S>::field_basis(int nc) {
    std::vector<GiNaC::ex> bas;
    bas.push_back(fun.rho);
    if (lbm.pde_type == NSE) {
        // NSE: rho, the velocity components, then the free moments.
        bas.push_back(fun.u);
        if (d > 1)
            bas.push_back(fun.v);
        if (d > 2)
            bas.push_back(fun.w);
        for (int k = nc; k < Q; ++k)
            bas.push_back(fun.mu[k]);
    } else {
        // ADE: the given velocity stands behind the moments and is never solved for.
        for (int k = nc; k < Q; ++k)
            bas.push_back(fun.mu[k]);
        // These land at index Q and above, outside the Q - nc rows that are solved for, so the
        // velocity stays in the equations as a given field. Placed any earlier they would shift
        // the moments away from their rows.
        bas.push_back(fun.u);
        if (d > 1)
            bas.push_back(fun.v);
        if (d > 2)
            bas.push_back(fun.w);
    }
    return bas;
}

// --- assembly ----------------------------------------------------------------

// m(t + dt, x + c_x dl, y + c_y dl, z + c_z dl) to total order `order`:
//   sum_n sum_{t+x+y+z=n} dt^t dl^(x+y+z) c_x^x c_y^y c_z^z / (t! x! y! z!) d^n m
template <class S>
GiNaC::ex CORE<S>::shifted_moment(const GiNaC::ex& m, const GiNaC::matrix& C, int i) {
    using GiNaC::ex;
    const ex dl = lbm.dl, dt = lbm.dt;
    // The velocity factor of one direction; an order of 0 contributes none.
    auto velocity = [&](int row, int n) -> ex {
        // Callers ask for a factor only with n of at least 1, where a zero velocity component does
        // give 0. For n = 0 the shortcut would be wrong, since the factor is then 1.
        const ex c = C(row, i);
        return c.is_zero() ? ex(0) : GiNaC::pow(c, n);
    };
    GiNaC::exvector terms;
    terms.push_back(m);
    for (int n = 1; n <= order; ++n)
        for (int z = 0; z <= (d == 3 ? n : 0); ++z)
            for (int y = 0; y <= (d > 1 ? n : 0); ++y)
                for (int x = 0; x <= n; ++x) {
                    // The time order is what the space orders leave of n, so each combination of
                    // total order n comes up once and a negative remainder is skipped. For d = 1
                    // and n = 2 this gives dt^2/2 m_tt, then dl dt c m_xt, then dl^2/2 c^2 m_xx.
                    const int t = n - x - y - z;
                    if (t < 0)
                        continue;
                    ex h = GiNaC::pow(dl, x + y + z) * GiNaC::pow(dt, t);
                    if (t > 0)
                        h = h / GiNaC::factorial(t);
                    if (x > 0)
                        h = h / GiNaC::factorial(x);
                    if (y > 0)
                        h = h / GiNaC::factorial(y);
                    if (z > 0)
                        h = h / GiNaC::factorial(z);
                    if (x > 0)
                        h = h * velocity(0, x);
                    if (y > 0)
                        h = h * velocity(1, y);
                    if (z > 0)
                        h = h * velocity(2, z);
                    // An order of 0 in GiNaC's diff returns the expression unchanged, so the chain
                    // needs no test per direction.
                    const ex D = m.diff(lbm.x, x).diff(lbm.y, y).diff(lbm.z, z).diff(lbm.t, t);
                    terms.push_back(h * D);
                }
    // The terms are gathered in a vector and summed once; adding them one by one would build a
    // new, longer sum at each step.
    return GiNaC::add(terms);
}

template <class S> void CORE<S>::assemble_pdes(TPDE* pde) {
    using GiNaC::matrix;
    lbm.allocate();
    matrix L(Q, 1), R(Q, 1);
    matrix C;
    lbm.setC(C);

    // Streaming: L = sum_i (M E_i Minv) T_i, T_i(k) = m_k shifted along velocity i.
    for (int i = 0; i < Q; ++i) {
        matrix T(Q, 1);
        for (int k = 0; k < Q; ++k)
            T(k, 0) = shifted_moment(lbm.get_moments(k, fun), C, i);
        // GiNaC's matrix operations return new matrices and leave their operands alone, hence the
        // assignment back to L. The whole moment vector T is shifted along velocity i before the
        // products, so each i contributes its own expansion.
        L = L.add(lbm.M.mul(lbm.E[i]).mul(lbm.Minv).mul(T));
    }

    // Collision: R = M (I - A) f + M A f_eq, f = Minv m, f_eq = Minv m_eq.
    matrix b(Q, 1), e(Q, 1);
    for (int k = 0; k < Q; ++k) {
        b(k, 0) = lbm.get_moments(k, fun);
        e(k, 0) = lbm.get_moments_eq(k, fun);
    }
    const matrix f_pop = lbm.Minv.mul(b);
    const matrix f_eq = lbm.Minv.mul(e);
    matrix A;
    lbm.setA(A, fun.u, fun.v, fun.w);
    for (int i = 0; i < Q; ++i)
        for (int j = 0; j < Q; ++j)
            A(i, j) = A(i, j).expand();
    R = R.add(lbm.M.mul(lbm.I.sub(A)).mul(f_pop));
    R = R.add(lbm.M.mul(A).mul(f_eq));

    // Expanding the difference first lets equal terms of streaming and collision cancel, so that
    // they do not enter the store. eat adds to what the store holds, so pde[k] has to be freshly
    // allocated here.
    for (int k = 0; k < Q; ++k)
        pde[k].eat((L(k, 0) - R(k, 0)).expand());
}

// --- the derivation pipeline -------------------------------------------------

template <class S> void CORE<S>::compute_all() {
    log_step("compute %s", lbm.pde_type != NSE ? "ADE" : "NSE");
    // ADE conserves the density alone; NSE adds one momentum component per dimension. For D2Q9
    // with NSE that makes nc = 3 conserved and nn = 6 other fields, and order 4 gives 5 time
    // levels.
    const int nc = lbm.pde_type != NSE ? 1 : d + 1;
    Derivation w(nc, Q - nc, order + 1);
    allocate_stores(w);
    // Each step advances the same counter, so the logged numbers follow the order of execution.
    // The higher time levels take one number each: the output is step 8 if one such level is
    // enough, and one more for each further level.
    log_step("step %d: assemble initial PDE", w.step++);
    // The call is virtual, so a derived engine that overrides the assembly has its own equations
    // derived by the steps below.
    this->assemble_pdes(w.pde.get());
    if (verbose > 1)
        for (int k = 0; k < Q; ++k) {
            std::cout << "printing pde[" << k << "]:" << std::endl;
            w.pde[k].print();
        }
    // The order of these calls is fixed. The rows must exist before they are cleared of each
    // other, and be cleared before they go into the conserved equations; those must hold conserved
    // fields alone before they are solved for the time derivatives, which are then removed from
    // their own expressions.
    solve_for_nonconserved(w);
    eliminate_among_nonconserved(w);
    eliminate_nonconserved_derivatives(w);
    solve_for_first_time_derivatives(w);
    eliminate_first_time_derivatives(w);
    eliminate_higher_time_derivatives(w);
    write_conserved_equations(w);
}

// der is one flat array in which the levels of a field lie next to each other, so &level(i, 0) can
// be passed on as an array of L stores. With nc = 3 and L = 5 there are 15 stores, and level(2, 1)
// is der[11]. Changing the layout would break subs_time_derivatives_up_to_order, which indexes
// that pointer.
template <class S>
CORE<S>::Derivation::Derivation(int nc_, int nn_, int levels_)
    : nc(nc_), nn(nn_), L(levels_), pde(new TPDE[nc_ + nn_]), abs_rhs(new TPDE[nn_]),
      der(new TPDE[nc_ * levels_]), out(new TPDE[nc_]), W(nc_, nc_), W2(nn_, nn_) {}

template <class S> void CORE<S>::print_abs_rhs(Derivation& w) {
    for (int r = 0; r < w.nn; ++r) {
        std::cout << "printing abs_rhs[" << r << "] (bas " << w.bas[w.nc + r] << "):" << std::endl;
        w.abs_rhs[r].print();
    }
}

// Step 0: the field basis and every store of the derivation over it.
template <class S> void CORE<S>::allocate_stores(Derivation& w) {
    log_step("step %d: allocate conserved and nonconserved quantities", w.step++);
    w.bas = field_basis(w.nc);
    auto& l = lbm;
    for (int k = 0; k < Q; ++k)
        w.pde[k].allocate(w.bas, order, mfco, l.t, l.x, l.y, l.z);
    // The rows and the time levels are later filled by add, so they have to start out empty. The
    // scratch stores and the output equations are not set up here; each is first written through
    // copy.
    for (int r = 0; r < w.nn; ++r)
        w.abs_rhs[r].allocate(w.bas, order, mfco, l.t, l.x, l.y, l.z);
    for (int k = 0; k < w.L; ++k)
        for (int i = 0; i < w.nc; ++i)
            w.level(i, k).allocate(w.bas, order, mfco, l.t, l.x, l.y, l.z);
}

// Step 2: the non-conserved equations read W2 (mu_nc .. mu_Q-1) + pde[nc + .] = 0
// once their linear part in the moments is taken out; solved for the moments.
template <class S> void CORE<S>::solve_for_nonconserved(Derivation& w) {
    using std::cout;
    using std::endl;
    const int nc = w.nc, nn = w.nn;
    log_step("step %d: eliminate zero-th order derivatives", w.step++);
    log_step("    assemble W2 matrix");
    for (int a = 0; a < nn; ++a) {
        // A copy of the undifferentiated part is taken, as the store is changed further down while
        // the coefficients belong to its state before that.
        const GiNaC::ex e = w.pde[nc + a].abs_term;
        GiNaC::exvector s;
        for (int j = 0; j < nn; ++j) {
            w.W2(a, j) = e.coeff(w.bas[nc + j], 1);
            s.push_back(w.W2(a, j) * w.bas[nc + j]);
        }
        // Adding the negative of the linear part leaves the rest of the equation in the store.
        // With a single moment, w mu + rest = 0 becomes just rest here, and the row below becomes
        // mu = -rest / w.
        w.pde[nc + a].eat(-GiNaC::add(s));
        if (verbose > 1) {
            cout << "main_pde[" << nc + a << "] printing after removing abs term" << endl;
            w.pde[nc + a].print();
        }
    }
    log_step("    inversion of W2");
    // GiNaC throws when the matrix is singular, which happens when the equations do not fix the
    // moments; the derivation then ends here with an exception.
    w.W2i = w.W2.inverse();
    if (verbose > 1) {
        cout << "Matrix W2 = " << w.W2 << endl;
        cout << "matrix W2i=" << w.W2i << endl << endl;
    }
    log_step("    multiply -W2i*abs_rhs");
    // abs_rhs[a] = -sum_r W2i(a, r) pde[nc + r]; a zero entry would add only zeros.
    for (int a = 0; a < nn; ++a) {
        for (int r = 0; r < nn; ++r) {
            if (w.W2i(a, r).is_zero())
                continue;
            // mul works in place, and pde[nc + r] is needed again for the next a, so the product
            // is formed on a copy.
            w.scratch_w2.copy(w.pde[nc + r]);
            w.scratch_w2.mul(-w.W2i(a, r));
            w.abs_rhs[a].add(w.scratch_w2);
        }
        w.abs_rhs[a].normal();
    }
    if (verbose > 1)
        print_abs_rhs(w);
    if (do_subs) {
        log_step("    replace coefs by symbolic variables");
        // One counter and one list run through all rows, so the numbering continues from row to
        // row instead of restarting, and a single dump covers them all.
        for (int r = 0; r < nn; ++r)
            w.abs_rhs[r].replace_coefs(w.a_counter, w.bas, w.subs_list, "a");
        if (verbose > 1) {
            cout << "After symbolic_coefs subs" << endl;
            print_abs_rhs(w);
        }
        dump_lst(out_dir, "subs", "subs_list", subs_list_counter++, w.subs_list, true);
    }
}

// Step 3: each moment field mu_r := its own row, in its row and in the rows
// below (forward sweep), then in the rows above (backward sweep), together with
// the derivatives of mu_r.
template <class S> void CORE<S>::eliminate_among_nonconserved(Derivation& w) {
    const int nc = w.nc, nn = w.nn;
    TPDE* rows = w.abs_rhs.get();
    log_step("step %d: Gaussian elimination of nonconserved quantities", w.step++);
    // Row r is first freed of its own field, undifferentiated and then differentiated, before it
    // is put into the rows below; otherwise it would carry mu_r back into them. After this loop
    // row r refers only to moments of later rows, within the truncation.
    for (int r = 0; r < nn; ++r) {
        GiNaC::ex v = w.bas[nc + r];
        rows[r].subs_polynomial(v, rows[r], 3);
        gauss_eliminate_derivatives_on_diagonal(r, w.bas, rows, nc);
        for (int j = r + 1; j < nn; ++j)
            rows[j].subs_polynomial(v, rows[r], 3);
        gauss_eliminate_derivatives_below_diagonal(r, w.bas, rows, nc);
    }
    // Going upwards from the last row means that the row being inserted is already free of the
    // other moments. With three rows, r = 2 clears rows 0 and 1, r = 1 clears row 0, and r = 0 has
    // nothing above it. Running forwards would bring later moments back into rows already done.
    for (int r = nn - 1; r >= 0; --r) {
        GiNaC::ex v = w.bas[nc + r];
        for (int j = 0; j < r; ++j)
            rows[j].subs_polynomial(v, rows[r], 3);
        gauss_eliminate_derivatives_above_diagonal(r, w.bas, rows, nc);
    }
    if (verbose > 1) {
        std::cout << "after full Gauss elimination" << std::endl;
        for (int r = 0; r < nn; ++r) {
            std::cout << std::endl;
            std::cout << "printing abs_rhs[" << r << "] (bas " << w.bas[nc + r]
                      << "):" << std::endl;
            rows[r].print();
        }
    }
}

// Step 4: every derivative of a non-conserved field in the conserved equations
// := the same derivative of its row.
template <class S> void CORE<S>::eliminate_nonconserved_derivatives(Derivation& w) {
    const int nc = w.nc, nn = w.nn;
    log_step("step %d: elimination of higher order derivatives of conserved quantities", w.step++);
    TPDE scratch;
    for (int o = 1; o <= order; ++o)
        for (int r = 0; r < nn; ++r)
            for_each_orders(o, [&](int dt, int x, int y, int z) {
                const int q = nc + r;
                // Building the derivative is the costly part, so it is done once per field and
                // order combination, and skipped when none of the conserved equations contains it.
                // No restart is needed as in gauss_sweep, since the rows no longer contain moments
                // that could come back in.
                bool present = false;
                for (int p = 0; p < nc && !present; ++p)
                    present = w.pde[p].nonzero_coeff(q, dt, x, y, z);
                if (!present)
                    return;
                log("    row=%d der=(%d,%d,%d,%d) order=%d", r, dt, x, y, z, o);
                derivative_of_row(scratch, w.abs_rhs[r], dt, x, y, z);
                for (int p = 0; p < nc; ++p)
                    if (w.pde[p].nonzero_coeff(q, dt, x, y, z))
                        w.pde[p].replace_der_by_expr(q, dt, x, y, z, scratch);
            });
    for (int p = 0; p < nc; ++p)
        w.pde[p].normal();
    if (verbose > 1) {
        std::cout << "after elimination of first " << nc << " eqs: " << std::endl;
        for (int i = 0; i < nc; ++i) {
            std::cout << "printing pde[" << i << "]:" << std::endl;
            w.pde[i].print();
        }
    }
}

// Step 5: the conserved equations read W (d_t bas[0] .. d_t bas[nc-1]) + rest = 0;
// solved for the first time derivatives: der[i][0] = -sum_k Winv(i, k) pde[k].
template <class S> void CORE<S>::solve_for_first_time_derivatives(Derivation& w) {
    const int nc = w.nc;
    log_step("step %d: elimination of higher order derivatives of conserved quantities", w.step++);
    log_step("    assemble matrix W and its inverse");
    for (int i = 0; i < nc; ++i)
        for (int j = 0; j < nc; ++j) {
            TPDE& p = w.pde[i];
            // This is a reference into the store's current buffer, at the coefficient of the first
            // time derivative of field j. It is copied into W and then set to 0, in that order, so
            // that pde[i] keeps just the rest of its equation. Without the zeroing the derivative
            // would also appear on the right-hand side of its own solution.
            GiNaC::ex& entry = p.linear[p.buf()][p.ind(j, 1, 0, 0, 0)];
            w.W(i, j) = entry;
            entry = 0;
        }
    // As with W2, a singular matrix makes GiNaC throw: the conserved equations must determine all
    // nc first time derivatives.
    w.Winv = w.W.inverse();
    if (verbose > 1) {
        std::cout << "matrix W=" << w.W << std::endl << std::endl;
        std::cout << "matrix Winv=" << w.Winv << std::endl << std::endl;
    }
    log_step("    multiply -Wi*pde");
    for (int i = 0; i < nc; ++i) {
        for (int k = 0; k < nc; ++k) {
            if (w.Winv(i, k).is_zero())
                continue;
            w.scratch_w.copy(w.pde[k]);
            w.scratch_w.mul(-w.Winv(i, k));
            w.level(i, 0).add(w.scratch_w);
        }
        w.level(i, 0).normal();
    }
}

// Step 6: level 0, the first time derivatives inside the first time derivatives.
template <class S> void CORE<S>::eliminate_first_time_derivatives(Derivation& w) {
    log_step("step %d: eliminate all spatial derivatives up to time order=1", w.step++);
    for (int i = 0; i < w.nc; ++i) {
        // A field is solved for itself first and then put into the others, so its first time
        // derivative does not return through its own expression. Later fields already lack the
        // earlier ones, so inserting them does not undo the work. Time derivatives of order 2 and
        // above stay for the next step.
        eliminate_all_spatial_orders_for_given_time_order(w.level(i, 0), i, 0, w.level(i, 0));
        for (int j = 0; j < w.nc; ++j)
            if (j != i)
                eliminate_all_spatial_orders_for_given_time_order(w.level(j, 0), i, 0,
                                                                  w.level(i, 0));
        w.level(i, 0).normal();
        if (verbose > 1) {
            std::cout << "der[" << i << "][" << 0 << "].print():" << std::endl;
            w.level(i, 0).print();
        }
    }
}

// Step 7: level k holds d_t^(k+1) of each conserved field: d_t of level k-1
// with every known time derivative put in, then put back into the lower
// levels. The table ends at level L-1.
template <class S> void CORE<S>::eliminate_higher_time_derivatives(Derivation& w) {
    const int nc = w.nc;
    for (int k = 1; k < w.L; ++k) {
        log_step("step %d: eliminate all spatial derivatives of time derivatives of order=%d",
                 w.step++, k);
        for (int i = 0; i < nc; ++i) {
            // Differentiating level k - 1 once by t gives the next time derivative, but also
            // raises the time derivatives still inside it, so those are substituted again below.
            w.level(i, k).copy(w.level(i, k - 1));
            w.level(i, k).diff_worker(0);
        }
        for (int i = 0; i < nc; ++i)
            for (int b = 0; b < nc; ++b)
                subs_time_derivatives_up_to_order(w.level(i, k), b, &w.level(b, 0), k);
        log_step("    eliminate all spatial derivatives up to time order=%d", k + 1);
        for (int i = 0; i < nc; ++i) {
            // What remains of d_t^(k+1) is removed by the same scheme as at level 0: the field's
            // own expression first, then the other fields.
            eliminate_all_spatial_orders_for_given_time_order(w.level(i, k), i, k, w.level(i, k));
            for (int j = 0; j < nc; ++j)
                if (j != i)
                    eliminate_all_spatial_orders_for_given_time_order(w.level(j, k), i, k,
                                                                      w.level(i, k));
        }
        log_step("    backward substitution");
        // Here the limit is k + 1, so the level just finished is used as well. For k = 1, level 0
        // loses its second time derivatives this way. A level may meet itself as a source, which
        // the substitution routine detects by address.
        for (int l = 0; l < k; ++l)
            for (int i = 0; i < nc; ++i)
                for (int b = 0; b < nc; ++b)
                    subs_time_derivatives_up_to_order(w.level(i, l), b, &w.level(b, 0), k + 1);
        for (int i = 0; i < nc; ++i)
            w.level(i, k).normal();

        // Level 0 is what gets written out, so the loop stops as soon as that level is free of
        // time derivatives, even if higher levels are not. The check comes before the error below,
        // so reaching the last level is reported only when something is left.
        if (!time_derivatives_left(w))
            break;
        if (k == w.L - 1) {
            log("ERROR: CORE::compute_all(): time derivatives are left after level %d, the "
                "last level of the table; the output uses the levels computed",
                k);
            problems::count();
        }
    }
    if (verbose > 1)
        for (int i = 0; i < nc; ++i)
            for (int k = 0; k < order; ++k) {
                std::cout << std::endl;
                std::cout << " der[" << i << "][" << k << "] printing " << std::endl;
                w.level(i, k).print();
            }
}

// Looks at level 0 alone, with the same search limit as the substitutions, so that both agree on
// what counts as left. The orders found are not used.
template <class S> bool CORE<S>::time_derivatives_left(Derivation& w) {
    for (int i = 0; i < w.nc; ++i)
        for (int b = 0; b < w.nc; ++b) {
            int t = 0, x = 0, y = 0, z = 0;
            if (find_lowest_time_derivative(w.level(i, 0), b, order + 1, t, x, y, z))
                return true;
        }
    return false;
}

// Step 8: the density equation d_t rho - der[0][0] = 0 and the momentum
// equations in conservative form d_t(rho u_i) - rho der[i][0] - u_i der[0][0] = 0,
// each saved as an equation directory and an equation fragment.
template <class S> void CORE<S>::write_conserved_equations(Derivation& w) {
    const int nc = w.nc;
    const std::vector<GiNaC::ex>& bas = w.bas;
    log_step("step %d: output and save", w.step++);
    // The backward substitution changes level 0 after its last normalisation, so it is normalised
    // again before the output is built.
    for (int i = 0; i < nc; ++i)
        w.level(i, 0).normal();
    w.out[0].copy(w.level(0, 0));
    w.out[0].mul(-1);
    // The time derivative is added after the sign change; the other way round it would be negated
    // too.
    w.out[0].eat(bas[0].diff(lbm.t));
    for (int i = 1; i < nc; ++i) {
        w.scratch_w.copy(w.level(0, 0));
        w.scratch_w.mul(-bas[i]);
        w.out[i].copy(w.level(i, 0));
        w.out[i].mul(-bas[0]);
        w.out[i].add(w.scratch_w);
        // By the product rule these two terms are d_t(rho u_i). The store already holds -rho
        // der[i][0] - u_i der[0][0], so the sum is the conservative form. For ADE nc is 1 and this
        // loop does not run.
        w.out[i].eat(bas[0] * bas[i].diff(lbm.t) + bas[i] * bas[0].diff(lbm.t));
    }
    const char* suffix = do_subs ? "_subs" : "";
    for (int i = 0; i < nc; ++i) {
        w.out[i].normal();
        // The comparison programs in bench pick out equation directories by the prefix "pde_", so
        // renaming it would make them pass over the coefficients.
        w.out[i].save(out_dir, "pde_%02d%s", i, suffix);
        w.out[i].latex_subs = latex_subs;
        w.out[i].save_tex(out_dir, "spatial_EPDE_raw", "pde_%02d", i);
    }
}

// --- Gaussian elimination of derivatives -------------------------------------

template <class S>
template <class Line>
void CORE<S>::gauss_sweep(int r, std::vector<GiNaC::ex>& bas, TPDE* abs_rhs, int nc, int first,
                          int last, Line sweep_line) {
    // A number is taken on each call, also for an empty range of rows or with do_subs off. The
    // third call of a run thus gets "c2_", and coefficient symbols of different sweeps cannot
    // share a prefix.
    const std::string prefix = format_string("c%d_", coef_prefix_counter++);
    GiNaC::lst list;
    int counter = 0;
    int restart = 0;
    const int q = nc + r;
    TPDE scratch;
    // The first normalisation covers every target; after it only the rows
    // replaced in since need it again (normal form is kept by nothing else here).
    std::vector<bool> stale(size_t(std::max(0, last - first + 1)), true);
    auto normalise_targets = [&] {
        for (int j = first; j <= last; ++j)
            if (stale[size_t(j - first)]) {
                abs_rhs[j].normal();
                stale[size_t(j - first)] = false;
            }
    };

    for (bool again = true; again;) {
        again = false;
        sweep_line(restart++);
        // With truncation order 0 there are no derivatives to replace, so one normalisation
        // finishes the sweep.
        if (order < 1) {
            normalise_targets();
            break;
        }
        bool changed = false;
        // Lowest total order first; within it lowest time order, then z, y, x.
        for (int o = 1; o <= order && !again; ++o) {
            for_each_orders(o, [&](int dt, int x, int y, int z) {
                // Finding the first affected row before building the derivative avoids that work
                // when no target contains it, and the rows before it need no second look.
                int target = first;
                while (target <= last && !abs_rhs[target].nonzero_coeff(q, dt, x, y, z))
                    ++target;
                if (target > last)
                    return;
                log("        row=%d der=(%d,%d,%d,%d) order=%d", r, dt, x, y, z, o);
                // The derivative is complete in scratch before a target is touched. In the
                // diagonal sweep row r is both source and target, so reading it during the
                // replacement would mix old and new terms.
                derivative_of_row(scratch, abs_rhs[r], dt, x, y, z);
                for (int j = target; j <= last; ++j) {
                    if (!abs_rhs[j].nonzero_coeff(q, dt, x, y, z))
                        continue;
                    abs_rhs[j].replace_der_by_expr(q, dt, x, y, z, scratch);
                    stale[size_t(j - first)] = true;
                    if (do_subs)
                        abs_rhs[j].replace_coefs(counter, bas, list, prefix.c_str());
                    changed = true;
                }
            });
            // This is tested after all derivatives of total order o were visited, so they share
            // one normalisation. The search then restarts at order 1, because an inserted
            // expression can hold further derivatives of the same field. If each insertion brings
            // in higher orders only, order 4 needs at most four changing passes and a fifth that
            // finds nothing.
            if (changed) {
                normalise_targets();
                again = true;
            }
        }
        if (!again)
            normalise_targets();
    }
    // The file number advances only when a list is written, so sweeps without substitutions leave
    // no gap in the numbering.
    if (do_subs && list.nops() > 0)
        dump_lst(out_dir, "subs", "subs_list", subs_list_counter++, list, false);
}

template <class S>
void CORE<S>::gauss_eliminate_derivatives_on_diagonal(int r, std::vector<GiNaC::ex>& bas,
                                                      TPDE* abs_rhs, int nc) {
    gauss_sweep(r, bas, abs_rhs, nc, r, r, [&](int restart) {
        log("    Gaussian elimination: diagonal: row=%d: loop_restart (%d)", r, restart);
    });
}

template <class S>
void CORE<S>::gauss_eliminate_derivatives_below_diagonal(int r, std::vector<GiNaC::ex>& bas,
                                                         TPDE* abs_rhs, int nc) {
    const int nn = Q - nc;
    gauss_sweep(r, bas, abs_rhs, nc, r + 1, nn - 1, [&](int restart) {
        log("    Gaussian elimination: below diagonal: row=%d: eliminating from %d to %d: "
            "loop_restart (%d)",
            r, r + 1, nn - 1, restart);
    });
}

template <class S>
void CORE<S>::gauss_eliminate_derivatives_above_diagonal(int r, std::vector<GiNaC::ex>& bas,
                                                         TPDE* abs_rhs, int nc) {
    gauss_sweep(r, bas, abs_rhs, nc, 0, r - 1, [&](int restart) {
        log("    Gaussian elimination: above diagonal: row=%d: loop_restart (%d)", r, restart);
    });
}

// --- elimination of time derivatives -----------------------------------------

template <class S>
bool CORE<S>::find_lowest_time_derivative(TPDE& T, int basindex, int cnt, int& t, int& x, int& y,
                                          int& z) {
    assert(cnt <= order + 1);
    // The time orders tried are 1 to cnt - 1, so a limit of 1 or less leaves nothing to search.
    // Callers pass order + 1: at order 4 that means time orders 1 to 4 with a total of at most 5.
    // The output arguments are written only when the result is true.
    if (cnt <= 1)
        return false;
    // Lowest time order first; then lowest z, y, x.
    for (int tt = 1; tt < cnt; ++tt)
        for (int zz = 0; zz <= (d == 3 ? cnt - 1 : 0); ++zz)
            for (int yy = 0; yy <= (d > 1 ? cnt - 1 : 0); ++yy)
                for (int xx = 0; xx < cnt; ++xx)
                    if (tt + xx + yy + zz <= cnt && T.nonzero_coeff(basindex, tt, xx, yy, zz)) {
                        t = tt;
                        x = xx;
                        y = yy;
                        z = zz;
                        return true;
                    }
    return false;
}

// Each pass: d_t^(time_order+1) d_x^x d_y^y d_z^z f := d_x^x d_y^y d_z^z src.
template <class S>
void CORE<S>::eliminate_all_spatial_orders_for_given_time_order(TPDE& T, int basindex,
                                                                int time_order, TPDE& src) {
    int iter = 0;
    // When T is its own source, every pass reads the current T afresh.
    SpatialDerivatives derivative(src, d, &src == &T);
    for (;;) {
        int t = 0, x = 0, y = 0, z = 0;
        if (!find_lowest_time_derivative(T, basindex, order + 1, t, x, y, z))
            break;
        log("    iter=%d: lowest time derivative order: basindex=%d der=(%d,%d,%d,%d) "
            "time_order=%d",
            iter, basindex, t, x, y, z, time_order);
        // Time orders up to time_order should have been replaced by earlier levels, and src cannot
        // remove them. The problem is counted rather than thrown, so the run goes on, and
        // derive_bench turns the count into exit code 1.
        if (t <= time_order) {
            log("ERROR: lowest time derivative %d is lower or equal than the time_order %d", t,
                time_order);
            problems::count();
            std::cout << "DEBUG:" << std::endl;
            T.print();
            break;
        }
        // The search returns the lowest time order, so a higher one means that no derivative of
        // this level remains; the rest waits for a later level.
        if (t > time_order + 1)
            break;
        // If nothing was replaced, the next search would find the same derivative again, so the
        // loop has to end here.
        if (!T.replace_der_by_expr(basindex, t, x, y, z, derivative.of(x, y, z)))
            break;
        ++iter;
    }
    T.expand();
}

// For i = 1..n: d_t^i d_x^x d_y^y d_z^z f := d_x^x d_y^y d_z^z row[i-1].
template <class S>
void CORE<S>::subs_time_derivatives_up_to_order(TPDE& T, int basindex, TPDE* row, int n) {
    // Rising i clears the low time orders first, which matters because the search returns the
    // lowest one: a leftover of lower order would end round i at once through the test t != i. The
    // address test covers T being one of the levels in row, as happens in the backward
    // substitution.
    for (int i = 1; i <= n; ++i) {
        SpatialDerivatives derivative(row[i - 1], d, &row[i - 1] == &T);
        for (;;) {
            int t = 0, x = 0, y = 0, z = 0;
            if (!find_lowest_time_derivative(T, basindex, order + 1, t, x, y, z) || t != i)
                break;
            if (!T.replace_der_by_expr(basindex, i, x, y, z, derivative.of(x, y, z)))
                break;
        }
    }
    T.expand();
}
