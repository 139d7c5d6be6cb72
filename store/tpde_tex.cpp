// Equation fragments: one store as a LaTeX equation.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "store/tpde.h"

namespace {

// Order of the multi-indices of one total order within a fragment: save_tex
// runs x outermost, then y, then z, t fastest; save_tex2 z, y, x, t fastest.
enum class Nesting { x_outermost, z_outermost };

std::array<int, 4> nesting_key(const Derivative& d, Nesting nest) {
    if (nest == Nesting::x_outermost)
        return {d.x, d.y, d.z, d.t};
    return {d.z, d.y, d.x, d.t};
}

// One term of a fragment: a linear term (q1, d1) or the product of (q1, d1)
// with (q2, d2); c is never 0.
struct Term {
    bool product;
    int q1, q2;
    const Derivative* d1;
    const Derivative* d2;
    GiNaC::ex c;
};

// The fragment walk: group s = 1..2 order holds the linear terms of order s and
// the products whose orders add up to s. Within a group, by the order j of the
// first derivative, its multi-index, then the second's order and multi-index,
// fields innermost (q2 outer, q1 inner). A product is looked up with its key in
// the order visited, so it is met once, with the smaller flat index first.
template <class F> void for_each_fragment_term(const TPDE& p, Nesting nest, F&& f) {
    // Multi-indices by total order, read off the derivative walk at field 0.
    std::vector<std::vector<Derivative>> of_order(size_t(p.order) + 1);
    p.for_each_derivative([&](const Derivative& d) {
        if (d.q == 0)
            of_order[size_t(d.n)].push_back(d);
    });
    for (auto& v : of_order)
        std::stable_sort(v.begin(), v.end(), [nest](const Derivative& a, const Derivative& b) {
            return nesting_key(a, nest) < nesting_key(b, nest);
        });

    const GiNaC::ex* lin = p.linear[p.buf()];
    const TPDE::product_map& prod = p.products[p.buf()];
    for (int s = 1; s <= 2 * p.order; ++s)
        for (int j = 1; j <= p.order; ++j)
            for (const Derivative& m1 : of_order[size_t(j)]) {
                if (j == s)
                    for (int q = 0; q < p.field_count; ++q) {
                        const GiNaC::ex& c = lin[p.ind(q, m1.t, m1.x, m1.y, m1.z)];
                        if (!c.is_zero())
                            f(Term{false, q, q, &m1, &m1, c});
                    }
                const int o = s - j;
                if (o < 1 || o > p.order)
                    continue;
                for (const Derivative& m2 : of_order[size_t(o)])
                    for (int q2 = 0; q2 < p.field_count; ++q2)
                        for (int q1 = 0; q1 < p.field_count; ++q1) {
                            const int64_t key =
                                p.ind(q1, m1.t, m1.x, m1.y, m1.z) +
                                int64_t(p.table_size) * p.ind(q2, m2.t, m2.x, m2.y, m2.z);
                            const auto it = prod.find(key);
                            if (it != prod.end() && !it->second.is_zero())
                                f(Term{true, q1, q2, &m1, &m2, it->second});
                        }
            }
}

bool is_square(const TPDE& p, const Term& term) {
    const Derivative &a = *term.d1, &b = *term.d2;
    return p.ind(term.q1, a.t, a.x, a.y, a.z) == p.ind(term.q2, b.t, b.x, b.y, b.z);
}

// The blue derivative part of a term, the same in both writers.
std::string derivative_part(TPDE& p, const Term& term) {
    const Derivative &a = *term.d1, &b = *term.d2;
    const std::string first = p.derivative_tex(term.q1, a.t, a.x, a.y, a.z);
    if (!term.product)
        return "{\\color{blue}" + first + "}";
    if (is_square(p, term))
        return "\\left({\\color{blue}" + first + "}\\right)^2";
    return "{\\color{blue}" + first + " " + p.derivative_tex(term.q2, b.t, b.x, b.y, b.z) + "}";
}

void make_dirs(const char* dir, const char* sub) {
    mkdir(dir, 0777);
    mkdir(format_string("%s/%s", dir, sub).c_str(), 0777);
}

} // namespace

void TPDE::save_tex(char const* dir, char const* sub, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    make_dirs(dir, sub);
    std::ofstream f(format_string("%s/%s/%s.tex", dir, sub, name.c_str()),
                    std::ios::out | std::ios::trunc);
    f << GiNaC::latex;
    f << "\\begin{flushleft}\n"
      << "\\noindent\n$\n";
    bool first = true;
    for_each_fragment_term(*this, Nesting::x_outermost, [&](const Term& term) {
        if (!first)
            f << "+\n";
        if (!term.c.is_equal(1))
            f << factorize_latex(term.c) << "\n";
        f << derivative_part(*this, term) << "\n";
        first = false;
    });
    if (!abs_term.is_zero())
        f << "= " << factorize_latex(-abs_term) << "\n";
    else
        f << "=0";
    f << ".$\n\\end{flushleft}\n";
}

void TPDE::save_tex2(char const* dir, char const* sub, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    make_dirs(dir, sub);
    const std::string prefix = format_string("%s_%s_%s_", dir, sub, name.c_str());

    std::ostringstream body, defs;
    body << GiNaC::latex;
    defs << GiNaC::latex;
    int named = 0;
    body << "\\begin{flushleft}\n"
         << "\\noindent\n";
    bool first = true;
    for_each_fragment_term(*this, Nesting::z_outermost, [&](const Term& term) {
        GiNaC::ex c = term.c;
        // The sign goes in front when that shortens the coefficient's text.
        if (GiNaC::is_a<GiNaC::add>(c)) {
            if (!first)
                body << "$+$\n";
        } else if (plain_text(c).size() > plain_text(-c).size()) {
            c = -c;
            body << "$-$\n";
        } else if (!first) {
            body << "$+$\n";
        }
        if (!c.is_equal(1))
            factorize_latex(body, defs, c, named, prefix.c_str());
        else
            body << "$";
        body << derivative_part(*this, term) << "$\n";
        first = false;
    });
    if (!abs_term.is_zero()) {
        body << "= ";
        factorize_latex(body, defs, -abs_term, named, prefix.c_str());
    } else {
        body << "$=0";
    }
    body << (named == 0 ? ".$\n" : ",$\n\\vskip 1em\nwhere:\n");
    body << "\\end{flushleft}\n";

    std::ofstream f(format_string("%s/%s/%s.tex", dir, sub, name.c_str()),
                    std::ios::out | std::ios::trunc);
    f << GiNaC::latex << body.str() << "\n";
    const std::string d = defs.str();
    if (!d.empty())
        f << "\\begin{flushleft}\n"
          << "\\scriptsize\n"
          << "\\noindent\n"
          << d << "\\end{flushleft}\n";
}
