// An independent derivation of the equivalent equations of a single-relaxation-
// time scheme, for checking the engine's coefficients: an expansion by
// derivative grade in the manner of Chapman and Enskog, with none of the
// engine's stores, eliminations or sweeps.
//
// The scheme is f_i(t + dt, x + c_i dl) = f*_i with f = Minv m and the
// post-collision moments m*_k = m_k for the conserved ones, (1 - o) m_k +
// o m_eq,k for the others. With D_i = dt d_t + dl c_i.grad the streaming is
// exp(D_i), so
//   G_k := sum_i M(k, i) (exp(D_i) - 1) f_i = m*_k - m_k.
// The grade of a term is the sum of the orders of its derivatives; D_i raises
// it by at least one. Unknowns: the non-conserved moments
// m_k = m_eq,k + sum_g m_k[g] and the time derivatives of the conserved fields
// F_c (rho; for NSE also the velocities), d_t F_c = sum_g T_c[g]; every time
// derivative of a conserved field met on the way is replaced by the same
// spatial derivative of T_c. Grade g = 1..N in turn, everything of grade < g
// known:
//   grade g of G_c = 0 for the conserved c gives T[g], which enters it only as
//     dt (d W_c / d F) T[g], W_c the conserved moment (rho, rho u, rho v);
//   grade g of G_k = -o m_k[g] for the others then gives m_k[g].
// No step lowers the grade or the degree (number of derivative factors) of a
// term, so terms of degree three or more or of grade above N are dropped as
// soon as they appear. The advection-diffusion velocity is a given field: its
// time derivatives stay.
//
// G is formed in moment space (residuals below), so each moment is
// differentiated once per order. From the scheme classes it takes only the
// scheme itself: velocities, M, Minv and the equilibrium moments; the
// collision is the single relaxation time o; at most two dimensions.
//
// Expressions are polynomials in the derivatives, each coefficient an
// expanded GiNaC expression in the scheme's symbols and the field values R, U,
// V, W (plain symbols; the fields are put in for them at the end). The
// conserved equations come out in the engine's form:
//   d_t rho - T_0 = 0, and for NSE rho d_t u_c + u_c d_t rho - rho T_c - u_c T_0 = 0.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <ginac/ginac.h>

#include "models/lbm_common.h"

namespace reference {

using GiNaC::ex;

// A derivative of field q (0 rho, 1 u, 2 v, 3 w) with its orders in t, x, y, z.
struct Atom {
    int q, t, x, y, z;
    int order() const { return t + x + y + z; }
    bool operator<(const Atom& o) const {
        return std::tie(q, t, x, y, z) < std::tie(o.q, o.t, o.x, o.y, o.z);
    }
    bool operator==(const Atom& o) const {
        return std::tie(q, t, x, y, z) == std::tie(o.q, o.t, o.x, o.y, o.z);
    }
    // The same derivative once more by coordinate dir (0 t, 1 x, 2 y, 3 z).
    Atom raised(int dir) const {
        Atom a = *this;
        int* o[4] = {&a.t, &a.x, &a.y, &a.z};
        ++*o[dir];
        return a;
    }
};

// The derivative factors of a term, sorted: none, one, or two (a square twice).
using Monomial = std::vector<Atom>;
// sum over monomials of coefficient * monomial.
using Poly = std::map<Monomial, ex>;

inline int grade(const Monomial& m) {
    int g = 0;
    for (const Atom& a : m)
        g += a.order();
    return g;
}

inline Monomial joined(Monomial a, const Monomial& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

// p += c m, when m has degree <= 2 and grade <= max_grade.
inline void add_term(Poly& p, const Monomial& m, const ex& c, int max_grade) {
    if (m.size() > 2 || grade(m) > max_grade)
        return;
    const ex e = c.expand();
    if (e.is_zero())
        return;
    const auto it = p.find(m);
    if (it == p.end()) {
        p.emplace(m, e);
        return;
    }
    it->second = it->second + e; // two expanded sums add up expanded
    if (it->second.is_zero())
        p.erase(it);
}

// p += c q.
inline void add_scaled(Poly& p, const Poly& q, const ex& c, int max_grade) {
    if (c.is_zero())
        return;
    for (const auto& [m, v] : q)
        add_term(p, m, c * v, max_grade);
}

template <class Scheme> class Expansion {
  public:
    // The conserved equations of scheme s (pde_type ADE or NSE) to grade N.
    Expansion(Scheme& s, int pde_type, int N) : s_(s), N_(N), R_("R"), U_("U"), V_("V"), W_("W") {
        s_.allocate();
        s_.setC(C_);
        Q_ = s_.Q;
        d_ = s_.d;
        nc_ = pde_type == NSE ? d_ + 1 : 1;
        value_ = {R_, U_, d_ > 1 ? ex(V_) : ex(0), ex(0)};
        FUN state;
        state.rho = value_[0];
        state.u = value_[1];
        state.v = value_[2];
        state.w = value_[3];
        for (int k = 0; k < Q_; ++k) {
            meq_.push_back(s_.get_moments_eq(k, state).expand());
            m_.push_back(Poly{{Monomial{}, meq_.back()}});
        }
        T_.assign(size_t(nc_), Poly{});
        // W(c, b) = dt d W_c / d F_b, W_c = m_eq,c.
        GiNaC::matrix W{unsigned(nc_), unsigned(nc_)};
        for (int c = 0; c < nc_; ++c)
            for (int b = 0; b < nc_; ++b)
                W(unsigned(c), unsigned(b)) = s_.dt * meq_[size_t(c)].diff(symbol_of(b));
        const GiNaC::matrix Winv = W.inverse();

        for (int g = 1; g <= N_; ++g) {
            const std::vector<Poly> G0 = residuals(g);
            for (int c = 0; c < nc_; ++c)
                for (int b = 0; b < nc_; ++b)
                    add_scaled(T_[size_t(c)], G0[size_t(b)], -Winv(unsigned(c), unsigned(b)), N_);
            spatial_memo_.clear();
            if (g == N_)
                break; // the equations need no m_k[N]
            // With T[g] in, the conserved rows vanish at grade g; the others
            // give m_k[g] = -G_k[g] / o.
            const std::vector<Poly> G1 = residuals(g);
            for (int c = 0; c < nc_; ++c)
                for (const auto& [m, v] : G1[size_t(c)])
                    if (!v.normal().is_zero())
                        throw std::logic_error("reference: conserved row " + std::to_string(c) +
                                               " is left at grade " + std::to_string(g));
            for (int k = nc_; k < Q_; ++k)
                add_scaled(m_[size_t(k)], G1[size_t(k)], -1 / ex(s_.omega), N_);
        }

        const Monomial dt_rho{Atom{0, 1, 0, 0, 0}};
        Poly E0{{dt_rho, 1}};
        add_scaled(E0, T_[0], -1, N_);
        equations_.push_back(E0);
        for (int c = 1; c < nc_; ++c) {
            Poly E;
            add_term(E, Monomial{Atom{c, 1, 0, 0, 0}}, R_, N_);
            add_term(E, dt_rho, value_[size_t(c)], N_);
            add_scaled(E, T_[size_t(c)], -R_, N_);
            add_scaled(E, T_[0], -value_[size_t(c)], N_);
            equations_.push_back(E);
        }
    }

    // Equation c (c < nc) with the fields rho, u, v, w put in for R, U, V, W:
    // the coefficient of every monomial that has one.
    std::map<Monomial, ex> equation(int c, const ex& rho, const ex& u, const ex& v,
                                    const ex& w) const {
        const GiNaC::exmap fields = {{R_, rho}, {U_, u}, {V_, v}, {W_, w}};
        std::map<Monomial, ex> out;
        for (const auto& [m, k] : equations_.at(size_t(c)))
            out[m] = k.subs(fields);
        return out;
    }

  private:
    Scheme& s_;
    int N_, Q_ = 0, d_ = 0, nc_ = 0;
    GiNaC::symbol R_, U_, V_, W_;
    std::vector<ex> value_; // R, U, V (0 in 1D), 0: the field values by field number
    GiNaC::matrix C_;
    std::vector<ex> meq_;
    std::vector<Poly> m_, T_, equations_;
    std::map<std::tuple<int, int, int, int>, Poly> spatial_memo_;
    std::map<std::pair<int, int>, GiNaC::matrix> weights_;

    const GiNaC::symbol& symbol_of(int q) const {
        const GiNaC::symbol* s[4] = {&R_, &U_, &V_, &W_};
        return *s[q];
    }

    // The derivatives by the field values R, U, V, W of p's coefficients of
    // the monomials below grade max_grade (those that a derivative keeps).
    using CoefficientDerivatives = std::map<Monomial, std::array<ex, 4>>;
    CoefficientDerivatives by_fields(const Poly& p, int max_grade) const {
        CoefficientDerivatives r;
        for (const auto& [m, c] : p) {
            if (grade(m) + 1 > max_grade)
                continue;
            std::array<ex, 4>& d = r[m];
            for (int q = 0; q < 4; ++q)
                d[size_t(q)] = c.diff(symbol_of(q));
        }
        return r;
    }

    // d p / d coordinate dir (1 x, 2 y, 3 z); dp holds by_fields(p).
    Poly spatial_derivative(const Poly& p, const CoefficientDerivatives& dp, int dir,
                            int max_grade) const {
        Poly r;
        for (const auto& [m, c] : p) {
            if (grade(m) + 1 > max_grade)
                continue;
            const std::array<ex, 4>& dc = dp.at(m);
            for (int q = 0; q < 4; ++q)
                if (!dc[size_t(q)].is_zero())
                    add_term(r, joined(m, {Atom{q, 0, 0, 0, 0}.raised(dir)}), dc[size_t(q)],
                             max_grade);
            for (size_t k = 0; k < m.size(); ++k) {
                Monomial n = m;
                n[k] = n[k].raised(dir);
                std::sort(n.begin(), n.end());
                add_term(r, n, c, max_grade);
            }
        }
        return r;
    }
    Poly spatial_derivative(const Poly& p, int dir, int max_grade) const {
        return spatial_derivative(p, by_fields(p, max_grade), dir, max_grade);
    }

    // d_x^x d_y^y d_z^z T_c.
    const Poly& spatial_of_T(int c, int x, int y, int z) {
        const auto key = std::make_tuple(c, x, y, z);
        const auto it = spatial_memo_.find(key);
        if (it != spatial_memo_.end())
            return it->second;
        Poly p = T_[size_t(c)];
        for (int k = 0; k < x; ++k)
            p = spatial_derivative(p, 1, N_);
        for (int k = 0; k < y; ++k)
            p = spatial_derivative(p, 2, N_);
        for (int k = 0; k < z; ++k)
            p = spatial_derivative(p, 3, N_);
        return spatial_memo_.emplace(key, std::move(p)).first->second;
    }

    // d_t p with every time derivative of a conserved field replaced.
    Poly time_derivative(const Poly& p, const CoefficientDerivatives& dp, int max_grade) {
        Poly r;
        for (const auto& [m, c] : p) {
            if (grade(m) + 1 > max_grade)
                continue;
            for (int q = 0; q < 4; ++q) {
                const ex& dc = dp.at(m)[size_t(q)];
                if (dc.is_zero())
                    continue;
                if (q < nc_)
                    for (const auto& [tm, tc] : T_[size_t(q)])
                        add_term(r, joined(m, tm), dc * tc, max_grade);
                else
                    add_term(r, joined(m, {Atom{q, 1, 0, 0, 0}}), dc, max_grade);
            }
            for (size_t k = 0; k < m.size(); ++k) {
                const Atom& a = m[k];
                Monomial rest = m;
                rest.erase(rest.begin() + long(k));
                if (a.q >= nc_) {
                    add_term(r, joined(rest, {a.raised(0)}), c, max_grade);
                    continue;
                }
                if (a.t != 0)
                    throw std::logic_error("reference: a time derivative of a conserved field");
                for (const auto& [tm, tc] : spatial_of_T(a.q, a.x, a.y, a.z))
                    add_term(r, joined(rest, tm), c * tc, max_grade);
            }
        }
        return r;
    }

    // S_ab = M diag(c_x^a c_y^b) Minv: moment k of sum_i c_x,i^a c_y,i^b f_i.
    const GiNaC::matrix& moment_weights(int a, int b) {
        const auto key = std::make_pair(a, b);
        const auto it = weights_.find(key);
        if (it != weights_.end())
            return it->second;
        GiNaC::matrix D{unsigned(Q_), unsigned(Q_)};
        for (int i = 0; i < Q_; ++i) {
            ex w = 1; // products, not powers: 0^0 is 1 here
            for (int k = 0; k < a; ++k)
                w = w * C_(0, unsigned(i));
            for (int k = 0; k < b; ++k)
                w = w * C_(1, unsigned(i));
            D(unsigned(i), unsigned(i)) = w;
        }
        return weights_.emplace(key, s_.M.mul(D).mul(s_.Minv)).first->second;
    }

    // d_t^p d_x^a d_y^b m_l to grade g, through memo.
    using DerivativeMemo = std::map<std::tuple<int, int, int, int>, Poly>;
    const Poly& moment_derivative(DerivativeMemo& memo, int l, int p, int a, int b, int g) {
        const auto key = std::make_tuple(l, p, a, b);
        const auto it = memo.find(key);
        if (it != memo.end())
            return it->second;
        Poly r;
        if (p > 0) {
            const Poly& base = moment_derivative(memo, l, p - 1, a, b, g);
            r = time_derivative(base, by_fields(base, g), g);
        } else if (b > 0) {
            r = spatial_derivative(moment_derivative(memo, l, 0, a, b - 1, g), 2, g);
        } else if (a > 0) {
            r = spatial_derivative(moment_derivative(memo, l, 0, a - 1, 0, g), 1, g);
        } else {
            add_scaled(r, m_[size_t(l)], 1, g);
        }
        return memo.emplace(key, std::move(r)).first->second;
    }

    // Grade g of G_k for every k, with the moments and T as they stand. In
    // moment space, D_i^n / n! = sum_{p+a+b=n} (dt d_t)^p (dl c_x,i d_x)^a
    // (dl c_y,i d_y)^b / (p! a! b!) gives
    //   G_k = sum_{n>=1} sum_{p+a+b=n} dt^p dl^(a+b) / (p! a! b!)
    //         sum_l S_ab(k, l) d_t^p d_x^a d_y^b m_l.
    std::vector<Poly> residuals(int g) {
        if (d_ > 2)
            throw std::logic_error("reference: at most two dimensions");
        DerivativeMemo memo;
        std::vector<Poly> G{size_t(Q_)};
        for (int n = 1; n <= g; ++n)
            for (int a = 0; a <= n; ++a)
                for (int b = 0; b <= (d_ > 1 ? n - a : 0); ++b) {
                    const int p = n - a - b;
                    const GiNaC::matrix& S = moment_weights(a, b);
                    const ex w = GiNaC::pow(s_.dt, p) * GiNaC::pow(s_.dl, a + b) /
                                 (GiNaC::factorial(p) * GiNaC::factorial(a) * GiNaC::factorial(b));
                    for (int l = 0; l < Q_; ++l) {
                        bool used = false;
                        for (int k = 0; k < Q_ && !used; ++k)
                            used = !S(unsigned(k), unsigned(l)).is_zero();
                        if (!used)
                            continue;
                        const Poly& Dm = moment_derivative(memo, l, p, a, b, g);
                        for (int k = 0; k < Q_; ++k)
                            add_scaled(G[size_t(k)], Dm, w * S(unsigned(k), unsigned(l)), g);
                    }
                }
        for (Poly& p : G)
            for (auto it = p.begin(); it != p.end();)
                it = grade(it->first) == g ? std::next(it) : p.erase(it);
        return G;
    }
};

} // namespace reference
