// LaTeX forms of one derivative (TPDE) and of one coefficient (BASE), and the
// plain text of an expression.
#include <iostream>

#include "store/tpde.h"

namespace {

// The including document writes fields without their argument lists.
std::string without_arguments(std::string text) {
    text = BASE::ReplaceString(text, "(t,x,y,z)", "");
    return BASE::ReplaceString(text, "(t,\\x,\\y,\\z)", "");
}

std::string latex_text(const GiNaC::ex& e) {
    std::ostringstream os;
    os << GiNaC::latex << e;
    return os.str();
}

// One coordinate's part of a derivative: prefix alone for order 1, prefix
// "^{" order "}" above, nothing for order 0.
void order_part(std::ostringstream& os, const char* prefix, int k) {
    if (k == 1)
        os << prefix;
    else if (k > 1)
        os << prefix << "^{" << k << "}";
}

// A coefficient e written as c r / dn: nr, dn the numerator and denominator
// of its normal form, c the gcd of the numerator's terms (its negative numeric
// factor moved into r), so that c r = nr; test = expand(c r - nr) is 0 unless
// GiNaC failed us.
struct Decomposition {
    GiNaC::ex nr, dn, c, r, test;
};

// Brings e to the form c r / dn that the writers below print, except factorize_latex_v1, which
// finds its own c and r. For (a x + a y) / b it gives c = a, r = x + y, dn = b.
Decomposition decompose(BASE& base, const GiNaC::ex& e) {
    Decomposition d;
    // The substitutions come before the normal form, so nr, dn and test describe the substituted
    // expression, not e itself.
    const GiNaC::ex e1 = e.subs(base.latex_subs);
    const GiNaC::ex nb = e1.normal();
    // Expanded, so that a numerator of several terms shows as a sum and takes the gcd branch
    // below.
    d.nr = nb.numer().expand();
    d.dn = nb.denom();
    bool s;
    if (GiNaC::is_a<GiNaC::add>(d.nr)) {
        // gcd works on polynomials only: fields become temporary symbols.
        GiNaC::exmap m;
        const GiNaC::ex p = d.nr.to_polynomial(m);
        GiNaC::ex c = 1;
        // Pairing the first term with each other one is enough, since a common divisor of all
        // terms divides every such pair. For a b x + a b y + a z the pairs with a b x give a b and
        // a, so c = a.
        for (size_t i = 1; i < p.nops(); ++i) {
            const GiNaC::ex g = GiNaC::gcd(p.op(0), p.op(i));
            c = i == 1 ? g : GiNaC::gcd(c, g);
        }
        // Puts the fields back in place of the temporary symbols, so that the division below is
        // made in the same terms as nr.
        d.c = c.subs(m);
        d.r = (d.nr / d.c).expand();
        s = base.sign(d.c);
    } else {
        // A single term is taken whole as c, with r = 1, so no gcd is needed.
        s = base.sign(d.nr);
        d.c = d.nr;
        d.r = 1;
    }
    // Negating both keeps c r unchanged. The single term -3 a becomes c = 3 a, r = -1, and
    // one_string_text multiplies them together again.
    if (s) {
        d.c = -d.c;
        d.r = -d.r;
    }
    d.test = (d.c * d.r - d.nr).expand();
    return d;
}

void report_failed_check(const Decomposition& d) {
    // A failed check changes nothing else: the lines go to standard output, the callers still
    // write their text, and the count in problems:: is not raised.
    if (d.test.is_zero())
        return;
    std::cout << "error: test = " << plain_text(d.test) << "\n"
              << "       nr   = " << plain_text(d.nr) << "\n"
              << "       c*r  = " << plain_text(d.c * d.r) << "\n"
              << "       c    = " << plain_text(d.c) << "\n"
              << "       r    = " << plain_text(d.r) << "\n";
}

bool is_one(const GiNaC::ex& e) {
    return e.is_equal(1);
}
bool is_sum(const GiNaC::ex& e) {
    return GiNaC::is_a<GiNaC::add>(e);
}

// The one-string text of c r / dn (also factorize_latex_v1's).
std::string one_string_text(const GiNaC::ex& c, const GiNaC::ex& r, const GiNaC::ex& dn) {
    std::ostringstream os;
    os << GiNaC::latex;
    if (!is_one(dn)) {
        // A sum stands in front of the fraction, which then holds only c. An r that is neither a
        // sum nor 1, such as the -1 left by the sign change, is multiplied into the numerator: c =
        // 3 a, r = -1 prints -3 a over dn.
        if (is_sum(r))
            os << " ( " << r << " ) \\frac{" << c << "}{" << dn << "}";
        else if (!is_one(r))
            os << "\\frac{" << c * r << "}{" << dn << "}";
        else
            os << "\\frac{" << c << "}{" << dn << "}";
    } else {
        // With no denominator the product c r gets parentheses, so that its minus sign can follow
        // other text. A sum keeps c in front even when c is 1.
        if (is_sum(r))
            os << c << "( " << r << " )";
        else if (!is_one(r))
            os << " ( " << c * r << " ) ";
        else
            os << c;
    }
    return without_arguments(os.str());
}

// Above this many terms the stream form names the rest instead of writing it.
constexpr size_t max_rest_terms = 10;

} // namespace

std::string plain_text(const GiNaC::ex& e) {
    std::ostringstream os;
    os << GiNaC::dflt << e;
    return os.str();
}

// --- derivatives ---------------------------------------------------------------

std::string TPDE::derivative_tex(int q, int t_, int x_, int y_, int z_) {
    // Order 0 gives an empty text, without the field. For t_ = 1, x_ = 2 the total 3 goes above
    // the line, and below it stand \partial t and \partial \x^{2}.
    const int n = t_ + x_ + y_ + z_;
    if (n == 0)
        return "";
    std::ostringstream os;
    if (n == 1)
        os << "\\frac{ \\partial ";
    else
        os << "\\frac{ \\partial^" << n << " ";
    os << latex_text(fields[size_t(q)]) << "}"
       << "{";
    order_part(os, "\\partial t", t_);
    order_part(os, "\\partial \\x", x_);
    order_part(os, "\\partial \\y", y_);
    order_part(os, "\\partial \\z", z_);
    os << "}";
    return without_arguments(os.str());
}

std::string TPDE::derivative_tex_short(int q, int t_, int x_, int y_, int z_) {
    if (t_ + x_ + y_ + z_ == 0)
        return "";
    std::ostringstream os;
    os << "{";
    order_part(os, "\\D_t", t_);
    order_part(os, "\\D_x", x_);
    order_part(os, "\\D_y", y_);
    order_part(os, "\\D_z", z_);
    os << latex_text(fields[size_t(q)]) << "}";
    return without_arguments(os.str());
}

// Writes only the orders that dim covers: with dim = 1 a nonzero y_ or z_ leaves no trace. Unlike
// the two forms above, order 0 still names the field, with zeros as indices; a dim outside 1 to 3
// gives an empty text.
std::string TPDE::derivative_tex_multiindex(int q, int t_, int x_, int y_, int z_, int dim) {
    std::ostringstream os;
    switch (dim) {
    case 1:
        os << "\\D_{(" << t_ << "," << x_ << ")}";
        break;
    case 2:
        os << "\\D_{(" << t_ << "," << x_ << "," << y_ << ")}";
        break;
    case 3:
        os << "\\D_{(" << t_ << "," << x_ << "," << y_ << "," << z_ << ")}";
        break;
    default:
        return "";
    }
    os << latex_text(fields[size_t(q)]);
    return without_arguments(os.str());
}

// --- coefficients --------------------------------------------------------------

bool BASE::sign(GiNaC::ex e) {
    // Looks only at the direct operands: -3 a holds the number -3 and gives true, while a bare -3
    // has no operands and gives false. decompose then leaves -3 in c with r = 1.
    for (size_t i = 0; i < e.nops(); ++i) {
        const GiNaC::ex o = e.op(i);
        if (GiNaC::is_a<GiNaC::add>(o))
            continue;
        if (GiNaC::is_a<GiNaC::numeric>(o) && GiNaC::ex_to<GiNaC::numeric>(o).is_negative())
            return true;
    }
    return false;
}

std::string BASE::factorize_latex(GiNaC::ex e) {
    const Decomposition d = decompose(*this, e);
    report_failed_check(d);
    return one_string_text(d.c, d.r, d.dn);
}

// Each branch opens math mode in main with $ and leaves it open for the caller to close, whereas
// the text for defs closes its own.
void BASE::factorize_latex(std::ostringstream& main, std::ostringstream& defs, GiNaC::ex e, int& n,
                           char const* P) {
    const Decomposition d = decompose(*this, e);
    report_failed_check(d);
    const GiNaC::ex &c = d.c, &r = d.r, &dn = d.dn;
    std::ostringstream m, df;
    m << GiNaC::latex;
    df << GiNaC::latex;
    // A sum of 10 terms is still written in place; one of 11 goes to defs under a number.
    const bool named = is_sum(r) && r.nops() > max_rest_terms;
    if (named) {
        // Raised before use, so n = 3 on entry with P = "a" gives the labels Ea4 in main and Ca4
        // in defs, each linking to the other. The caller has to keep n running for one P, or
        // labels repeat.
        ++n;
        if (!is_one(dn)) {
            m << " \\phantomsection\\label{E" << P << n << "}\n"
              << " ${ \\color{darkgreen}\\hyperref[C" << P << n << "]{C_{ " << n << "}}}"
              << " {\\frac{" << c << "}{" << dn << "}}";
            df << "\\phantomsection\\label{C" << P << n << "}\n"
               << "${ \\color{darkgreen} \\hyperref[E" << P << n << "]{C_{ " << n << "}} } = " << r
               << "$\n\\vskip 1em \n";
        } else {
            m << "\\label{E" << P << n << "}\n"
              << "$" << c << "{ \\color{darkgreen} \\hyperref[C" << P << n << "]{C_{ " << n
              << "} } }";
            df << "\\phantomsection\\label{C" << P << n << "}\n"
               << "${ \\color{darkgreen} \\hyperref[E" << P << n << "]{C_{ " << n << "}} } = " << r
               << "$ \n \\vskip 1em \n";
        }
    } else {
        m << "$" << one_string_text(c, r, dn);
    }
    main << without_arguments(m.str());
    defs << without_arguments(df.str());
}

// Writes the coefficient into os without opening math mode, and reports a failed check in its own
// wording, with e as it came in.
void BASE::factorize_latex_simple(std::ostringstream& os, GiNaC::ex e) {
    const Decomposition d = decompose(*this, e);
    if (!d.test.is_zero())
        std::cout << "debug: co   = " << plain_text(e) << "\n"
                  << "       test = " << plain_text(d.test) << "\n"
                  << "       nr   = " << plain_text(d.nr) << "\n"
                  << "       dr   = " << plain_text(d.dn) << "\n"
                  << "       c*r  = " << plain_text(d.c * d.r) << "\n"
                  << "       c    = " << plain_text(d.c) << "\n"
                  << "       r    = " << plain_text(d.r) << "\n";
    // Differs from the one-string form only in dropping a factor 1 before a sum.
    if (is_one(d.dn) && is_sum(d.r) && is_one(d.c)) {
        std::ostringstream s;
        s << GiNaC::latex << "( " << d.r << " )";
        os << without_arguments(s.str());
    } else {
        os << one_string_text(d.c, d.r, d.dn);
    }
}

// Takes c and r from a full factorisation of the numerator instead of the gcd of its terms, and
// makes no check of c r against it.
std::string BASE::factorize_latex_v1(GiNaC::ex e) {
    const GiNaC::ex nb = e.subs(latex_subs).normal();
    const GiNaC::ex dn = nb.denom();
    const GiNaC::ex num = nb.numer().subs(latex_subs).normal();
    GiNaC::exmap m;
    // factor gets a polynomial in which temporary symbols stand for the other parts; m turns them
    // back afterwards.
    const GiNaC::ex nf = GiNaC::factor(num.expand().to_polynomial(m)).subs(m);
    // The factors of nf: the operands of a product, else nf itself.
    GiNaC::exvector factors;
    if (GiNaC::is_a<GiNaC::mul>(nf))
        factors.assign(nf.begin(), nf.end());
    else
        factors.push_back(nf);
    GiNaC::ex c = 1;
    bool negative = false;
    // Only bare sums stay out of c. A power of a sum, such as (x + y)^2, is no sum itself and goes
    // into c unexpanded.
    for (const GiNaC::ex& f : factors) {
        if (is_sum(f))
            continue;
        c *= f;
        if (GiNaC::is_a<GiNaC::numeric>(f) && GiNaC::ex_to<GiNaC::numeric>(f).is_negative())
            negative = true;
    }
    // What c leaves is the product of the sums, multiplied out: a (x + y) (x - y) gives c = a and
    // r = x^2 - y^2. Without a sum r is 1.
    GiNaC::ex r = (nf / c).normal().expand();
    // Here a bare number counts too, unlike in BASE::sign: -3 becomes c = 3, r = -1.
    if (negative) {
        c = -c;
        r = -r;
    }
    return one_string_text(c, r, dn);
}
