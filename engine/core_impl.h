// Bodies of the CORE template; included at the end of engine/core.h.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <iostream>
#include <memory>

// --- construction ------------------------------------------------------------

template <class S>
CORE<S>::CORE()
    : BASE(), lbm(), levels(5), order(4), mfco(4), verbose(0), Q(lbm.Q),
      d(Q == 3 ? 1 : (Q == 5 || Q == 9) ? 2 : 3), do_subs(false), fun(),
      subs_list_counter(0), coef_prefix_counter(0) {
    set_out_dir("default");
    fun.rho = frho(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.u = fu(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.v = fv(lbm.t, lbm.x, lbm.y, lbm.z);
    fun.w = fw(lbm.t, lbm.x, lbm.y, lbm.z);
    for (int k = 0; k < moment_field_count; ++k)
        fun.mu.push_back(moment_field(k, lbm.t, lbm.x, lbm.y, lbm.z));
}

// --- helpers -----------------------------------------------------------------

template <class S> void CORE<S>::log_step(const char* fmt, ...) {
    if (verbose == 0)
        return;
    va_list ap;
    va_start(ap, fmt);
    const std::string msg = vformat_string(fmt, ap);
    va_end(ap);
    log("%s", msg.c_str());
}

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
        const ex c = C(row, i);
        return c.is_zero() ? ex(0) : GiNaC::pow(c, n);
    };
    GiNaC::exvector terms;
    terms.push_back(m);
    for (int n = 1; n <= order; ++n)
        for (int z = 0; z <= (d == 3 ? n : 0); ++z)
            for (int y = 0; y <= (d > 1 ? n : 0); ++y)
                for (int x = 0; x <= n; ++x) {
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
                    const ex D = m.diff(lbm.x, x).diff(lbm.y, y).diff(lbm.z, z).diff(lbm.t, t);
                    terms.push_back(h * D);
                }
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

    for (int k = 0; k < Q; ++k)
        pde[k].eat((L(k, 0) - R(k, 0)).expand());
}

// --- the derivation pipeline -------------------------------------------------

template <class S> void CORE<S>::compute_all() {
    using GiNaC::ex;
    using std::cout;
    using std::endl;

    log_step("compute %s", lbm.pde_type != NSE ? "ADE" : "NSE");
    const int nc = lbm.pde_type != NSE ? 1 : d + 1;
    const int nn = Q - nc;
    const int L = order + 1;
    std::unique_ptr<TPDE[]> pde(new TPDE[Q]);
    std::unique_ptr<TPDE[]> abs_rhs(new TPDE[nn]);
    TPDE scratch_w2, scratch_w; // products with W2i; products with Winv and the output
    std::unique_ptr<TPDE[]> der(new TPDE[nc * L]); // row i at der[i * L], level k at + k
    std::unique_ptr<TPDE[]> out(new TPDE[nc]);
    GiNaC::lst subs_list;
    GiNaC::matrix W(nc, nc), Winv, W2(nn, nn), W2i;
    int a_counter = 0;
    int step = 0;
    auto D = [&](int i, int k) -> TPDE& { return der[i * L + k]; };
    auto print_abs_rhs = [&](const std::vector<ex>& bas) {
        for (int r = 0; r < nn; ++r) {
            cout << "printing abs_rhs[" << r << "] (bas " << bas[nc + r] << "):" << endl;
            abs_rhs[r].print();
        }
    };

    // Step 0: the field basis and the stores over it.
    log_step("step %d: allocate conserved and nonconserved quantities", step++);
    std::vector<ex> bas = field_basis(nc);
    for (int k = 0; k < Q; ++k)
        pde[k].allocate(bas, order, mfco, lbm.t, lbm.x, lbm.y, lbm.z);
    for (int r = 0; r < nn; ++r)
        abs_rhs[r].allocate(bas, order, mfco, lbm.t, lbm.x, lbm.y, lbm.z);
    for (int k = 0; k < L; ++k)
        for (int i = 0; i < nc; ++i)
            D(i, k).allocate(bas, order, mfco, lbm.t, lbm.x, lbm.y, lbm.z);

    // Step 1: the moment equations of one scheme step.
    log_step("step %d: assemble initial PDE", step++);
    this->assemble_pdes(pde.get());
    if (verbose > 1)
        for (int k = 0; k < Q; ++k) {
            cout << "printing pde[" << k << "]:" << endl;
            pde[k].print();
        }

    // Step 2: W2 (mu_nc .. mu_Q-1) + pde[nc + .] = 0, solved for the moments.
    log_step("step %d: eliminate zero-th order derivatives", step++);
    log_step("    assemble W2 matrix");
    for (int a = 0; a < nn; ++a) {
        const ex e = pde[nc + a].abs_term;
        GiNaC::exvector s;
        for (int j = 0; j < nn; ++j) {
            W2(a, j) = e.coeff(bas[nc + j], 1);
            s.push_back(W2(a, j) * bas[nc + j]);
        }
        pde[nc + a].eat(-GiNaC::add(s));
        if (verbose > 1) {
            cout << "main_pde[" << nc + a << "] printing after removing abs term" << endl;
            pde[nc + a].print();
        }
    }
    log_step("    inversion of W2");
    W2i = W2.inverse();
    if (verbose > 1) {
        cout << "Matrix W2 = " << W2 << endl;
        cout << "matrix W2i=" << W2i << endl << endl;
    }
    log_step("    multiply -W2i*abs_rhs");
    // abs_rhs[a] = -sum_r W2i(a, r) pde[nc + r]; a zero entry would add only zeros.
    for (int a = 0; a < nn; ++a) {
        for (int r = 0; r < nn; ++r) {
            if (W2i(a, r).is_zero())
                continue;
            scratch_w2.copy(pde[nc + r]);
            scratch_w2.mul(-W2i(a, r));
            abs_rhs[a].add(scratch_w2);
        }
        abs_rhs[a].normal();
    }
    if (verbose > 1)
        print_abs_rhs(bas);
    if (do_subs) {
        log_step("    replace coefs by symbolic variables");
        for (int r = 0; r < nn; ++r)
            abs_rhs[r].replace_coefs(a_counter, bas, subs_list, "a");
        if (verbose > 1) {
            cout << "After symbolic_coefs subs" << endl;
            print_abs_rhs(bas);
        }
        dump_lst(out_dir, "subs", "subs_list", subs_list_counter++, subs_list, true);
    }

    // Step 3: Gaussian elimination among the non-conserved rows.
    log_step("step %d: Gaussian elimination of nonconserved quantities", step++);
    for (int r = 0; r < nn; ++r) {
        ex v = bas[nc + r];
        abs_rhs[r].subs_polynomial(v, abs_rhs[r], 3);
        gauss_eliminate_derivatives_on_diagonal(r, bas, abs_rhs.get(), nc);
        for (int j = r + 1; j < nn; ++j)
            abs_rhs[j].subs_polynomial(v, abs_rhs[r], 3);
        gauss_eliminate_derivatives_below_diagonal(r, bas, abs_rhs.get(), nc);
    }
    for (int r = nn - 1; r >= 0; --r) {
        ex v = bas[nc + r];
        for (int j = 0; j < r; ++j)
            abs_rhs[j].subs_polynomial(v, abs_rhs[r], 3);
        gauss_eliminate_derivatives_above_diagonal(r, bas, abs_rhs.get(), nc);
    }
    if (verbose > 1) {
        cout << "after full Gauss elimination" << endl;
        for (int r = 0; r < nn; ++r) {
            cout << endl;
            cout << "printing abs_rhs[" << r << "] (bas " << bas[nc + r] << "):" << endl;
            abs_rhs[r].print();
        }
    }

    // Step 4: every derivative of a non-conserved field in the conserved
    // equations := the same derivative of its row.
    log_step("step %d: elimination of higher order derivatives of conserved quantities", step++);
    {
        TPDE scratch;
        for (int o = 1; o <= order; ++o)
            for (int r = 0; r < nn; ++r)
                for (int dt = 0; dt <= order; ++dt)
                    for (int z = 0; z <= (d == 3 ? order : 0); ++z)
                        for (int y = 0; y <= (d > 1 ? order : 0); ++y)
                            for (int x = 0; x <= order; ++x) {
                                if (dt + x + y + z != o)
                                    continue;
                                const int q = nc + r;
                                bool present = false;
                                for (int p = 0; p < nc && !present; ++p)
                                    present = pde[p].nonzero_coeff(q, dt, x, y, z);
                                if (!present)
                                    continue;
                                log("    row=%d der=(%d,%d,%d,%d) order=%d", r, dt, x, y, z, o);
                                scratch.copy(abs_rhs[r]);
                                for (int k = 0; k < dt; ++k)
                                    scratch.diff_worker(0);
                                diff_spatial(scratch, x, y, z);
                                for (int p = 0; p < nc; ++p)
                                    if (pde[p].nonzero_coeff(q, dt, x, y, z))
                                        pde[p].replace_der_by_expr(q, dt, x, y, z, scratch);
                            }
    }
    for (int p = 0; p < nc; ++p)
        pde[p].normal();
    if (verbose > 1) {
        cout << "after elimination of first " << nc << " eqs: " << endl;
        for (int i = 0; i < nc; ++i) {
            cout << "printing pde[" << i << "]:" << endl;
            pde[i].print();
        }
    }

    // Step 5: W (d_t bas[0] .. d_t bas[nc-1]) + rest = 0, solved for the first
    // time derivatives: der[i][0] = -sum_k Winv(i, k) pde[k].
    log_step("step %d: elimination of higher order derivatives of conserved quantities", step++);
    log_step("    assemble matrix W and its inverse");
    for (int i = 0; i < nc; ++i)
        for (int j = 0; j < nc; ++j) {
            ex& entry = pde[i].linear[pde[i].buf()][pde[i].ind(j, 1, 0, 0, 0)];
            W(i, j) = entry;
            entry = 0;
        }
    Winv = W.inverse();
    if (verbose > 1) {
        cout << "matrix W=" << W << endl << endl;
        cout << "matrix Winv=" << Winv << endl << endl;
    }
    log_step("    multiply -Wi*pde");
    for (int i = 0; i < nc; ++i) {
        for (int k = 0; k < nc; ++k) {
            if (Winv(i, k).is_zero())
                continue;
            scratch_w.copy(pde[k]);
            scratch_w.mul(-Winv(i, k));
            D(i, 0).add(scratch_w);
        }
        D(i, 0).normal();
    }

    // Step 6: level 0, the first time derivatives inside the first time derivatives.
    log_step("step %d: eliminate all spatial derivatives up to time order=1", step++);
    for (int i = 0; i < nc; ++i) {
        eliminate_all_spatial_orders_for_given_time_order(D(i, 0), i, 0, D(i, 0));
        for (int j = 0; j < nc; ++j)
            if (j != i)
                eliminate_all_spatial_orders_for_given_time_order(D(j, 0), i, 0, D(i, 0));
        D(i, 0).normal();
        if (verbose > 1) {
            cout << "der[" << i << "][" << 0 << "].print():" << endl;
            D(i, 0).print();
        }
    }

    // Step 7: level k holds d_t^(k+1) of each conserved field, as d_t of level k-1
    // with every known time derivative put in; the table ends at level L-1.
    for (int k = 1; k < L; ++k) {
        log_step("step %d: eliminate all spatial derivatives of time derivatives of order=%d",
                 step++, k);
        for (int i = 0; i < nc; ++i) {
            D(i, k).copy(D(i, k - 1));
            D(i, k).diff_worker(0);
        }
        for (int i = 0; i < nc; ++i)
            for (int b = 0; b < nc; ++b)
                subs_time_derivatives_up_to_order(D(i, k), b, &D(b, 0), k);
        log_step("    eliminate all spatial derivatives up to time order=%d", k + 1);
        for (int i = 0; i < nc; ++i) {
            eliminate_all_spatial_orders_for_given_time_order(D(i, k), i, k, D(i, k));
            for (int j = 0; j < nc; ++j)
                if (j != i)
                    eliminate_all_spatial_orders_for_given_time_order(D(j, k), i, k, D(i, k));
        }
        log_step("    backward substitution");
        for (int l = 0; l < k; ++l)
            for (int i = 0; i < nc; ++i)
                for (int b = 0; b < nc; ++b)
                    subs_time_derivatives_up_to_order(D(i, l), b, &D(b, 0), k + 1);
        for (int i = 0; i < nc; ++i)
            D(i, k).normal();

        bool left = false;
        for (int i = 0; i < nc && !left; ++i)
            for (int b = 0; b < nc && !left; ++b) {
                int t = 0, x = 0, y = 0, z = 0;
                left = find_lowest_time_derivative(D(i, 0), b, order + 1, t, x, y, z);
            }
        if (!left)
            break;
        if (k == L - 1)
            log("ERROR: CORE::compute_all(): time derivatives are left after level %d, the "
                "last level of the table; the output uses the levels computed",
                k);
    }
    if (verbose > 1)
        for (int i = 0; i < nc; ++i)
            for (int k = 0; k < order; ++k) {
                cout << endl;
                cout << " der[" << i << "][" << k << "] printing " << endl;
                D(i, k).print();
            }

    // Step 8: the density equation d_t rho - der[0][0] = 0 and the momentum
    // equations in conservative form d_t(rho u_i) - rho der[i][0] - u_i der[0][0] = 0.
    log_step("step %d: output and save", step++);
    for (int i = 0; i < nc; ++i)
        D(i, 0).normal();
    out[0].copy(D(0, 0));
    out[0].mul(-1);
    out[0].eat(bas[0].diff(lbm.t));
    for (int i = 1; i < nc; ++i) {
        scratch_w.copy(D(0, 0));
        scratch_w.mul(-bas[i]);
        out[i].copy(D(i, 0));
        out[i].mul(-bas[0]);
        out[i].add(scratch_w);
        out[i].eat(bas[0] * bas[i].diff(lbm.t) + bas[i] * bas[0].diff(lbm.t));
    }
    const char* suffix = do_subs ? "_subs" : "";
    for (int i = 0; i < nc; ++i) {
        out[i].normal();
        out[i].save(out_dir, "pde_%02d%s", i, suffix);
        out[i].latex_subs = latex_subs;
        out[i].save_tex(out_dir, "spatial_EPDE_raw", "pde_%02d", i);
    }
}

// --- Gaussian elimination of derivatives -------------------------------------

template <class S>
template <class Line>
void CORE<S>::gauss_sweep(int r, std::vector<GiNaC::ex>& bas, TPDE* abs_rhs, int nc,
                          int first, int last, Line sweep_line) {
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
        if (order < 1) {
            normalise_targets();
            break;
        }
        bool changed = false;
        // Lowest total order first; within it lowest time order, then z, y, x.
        for (int o = 1; o <= order && !again; ++o) {
            for (int dt = 0; dt <= order; ++dt)
                for (int z = 0; z <= (d == 3 ? order : 0); ++z)
                    for (int y = 0; y <= (d > 1 ? order : 0); ++y)
                        for (int x = 0; x <= order; ++x) {
                            if (dt + x + y + z != o)
                                continue;
                            int target = first;
                            while (target <= last && !abs_rhs[target].nonzero_coeff(q, dt, x, y, z))
                                ++target;
                            if (target > last)
                                continue;
                            log("        row=%d der=(%d,%d,%d,%d) order=%d", r, dt, x, y, z, o);
                            scratch.copy(abs_rhs[r]);
                            for (int k = 0; k < dt; ++k)
                                scratch.diff_worker(0);
                            diff_spatial(scratch, x, y, z);
                            for (int j = target; j <= last; ++j) {
                                if (!abs_rhs[j].nonzero_coeff(q, dt, x, y, z))
                                    continue;
                                abs_rhs[j].replace_der_by_expr(q, dt, x, y, z, scratch);
                                stale[size_t(j - first)] = true;
                                if (do_subs)
                                    abs_rhs[j].replace_coefs(counter, bas, list, prefix.c_str());
                                changed = true;
                            }
                        }
            if (changed) {
                normalise_targets();
                again = true;
            }
        }
        if (!again)
            normalise_targets();
    }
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
bool CORE<S>::find_lowest_time_derivative(TPDE& T, int basindex, int cnt, int& t, int& x,
                                          int& y, int& z) {
    assert(cnt <= order + 1);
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
    TPDE scratch;
    for (;;) {
        int t = 0, x = 0, y = 0, z = 0;
        if (!find_lowest_time_derivative(T, basindex, order + 1, t, x, y, z))
            break;
        log("    iter=%d: lowest time derivative order: basindex=%d der=(%d,%d,%d,%d) "
            "time_order=%d",
            iter, basindex, t, x, y, z, time_order);
        if (t <= time_order) {
            log("ERROR: lowest time derivative %d is lower or equal than the time_order %d", t,
                time_order);
            std::cout << "DEBUG:" << std::endl;
            T.print();
            break;
        }
        if (t > time_order + 1)
            break;
        scratch.copy(src);
        diff_spatial(scratch, x, y, z);
        if (!T.replace_der_by_expr(basindex, t, x, y, z, scratch))
            break;
        ++iter;
    }
    T.expand();
}

// For i = 1..n: d_t^i d_x^x d_y^y d_z^z f := d_x^x d_y^y d_z^z row[i-1].
template <class S>
void CORE<S>::subs_time_derivatives_up_to_order(TPDE& T, int basindex, TPDE* row, int n) {
    TPDE scratch;
    for (int i = 1; i <= n; ++i)
        for (;;) {
            int t = 0, x = 0, y = 0, z = 0;
            if (!find_lowest_time_derivative(T, basindex, order + 1, t, x, y, z) || t != i)
                break;
            scratch.copy(row[i - 1]);
            diff_spatial(scratch, x, y, z);
            if (!T.replace_der_by_expr(basindex, i, x, y, z, scratch))
                break;
        }
    T.expand();
}
