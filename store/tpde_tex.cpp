// Equation fragments: one store as a LaTeX equation.
#include "store/file_io.h"
#include "store/term_walk.h"
#include "store/tpde.h"

namespace {

// The blue derivative part of a term, the same in both writers.
std::string derivative_part(TPDE& p, const Term& term) {
    const Derivative &a = term.first, &b = term.second;
    const std::string first = p.derivative_tex(a.q, a.t, a.x, a.y, a.z);
    if (!term.product)
        return "{\\color{blue}" + first + "}";
    // Equal flat indices mean both factors are the same derivative, so the pair is set as one
    // bracketed square instead of being written twice.
    if (a.i == b.i)
        return "\\left({\\color{blue}" + first + "}\\right)^2";
    return "{\\color{blue}" + first + " " + p.derivative_tex(b.q, b.t, b.x, b.y, b.z) + "}";
}

bool make_dirs(const char* dir, const char* sub) {
    // The parent has to exist before the subdirectory; && stops at the first failure.
    return file_io::make_directory(dir) &&
           file_io::make_directory(format_string("%s/%s", dir, sub));
}

} // namespace

bool TPDE::save_tex(char const* dir, char const* sub, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    if (!make_dirs(dir, sub))
        return false;
    std::ostringstream f;
    f << GiNaC::latex;
    f << "\\begin{flushleft}\n"
      << "\\noindent\n$\n";
    bool first = true;
    // The whole equation sits in one math block, so the separators between terms are bare plus
    // signs here.
    for_each_stored_term(*this, Nesting::x_outermost, [&](const Term& term, const GiNaC::ex& c) {
        if (!first)
            f << "+\n";
        if (!c.is_equal(1))
            f << factorize_latex(c) << "\n";
        f << derivative_part(*this, term) << "\n";
        first = false;
    });
    // The constant moves to the right-hand side, which flips its sign: an abs_term of -3 prints as
    // "= 3".
    if (!abs_term.is_zero())
        f << "= " << factorize_latex(-abs_term) << "\n";
    else
        f << "=0";
    f << ".$\n\\end{flushleft}\n";
    return file_io::write_whole_file(format_string("%s/%s/%s.tex", dir, sub, name.c_str()),
                                     f.str());
}

// Unlike save_tex, each term opens and closes its own math block, and text collected in defs
// follows the equation as a second block in small type.
bool TPDE::save_tex2(char const* dir, char const* sub, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    if (!make_dirs(dir, sub))
        return false;
    const std::string prefix = format_string("%s_%s_%s_", dir, sub, name.c_str());

    std::ostringstream body, defs;
    body << GiNaC::latex;
    defs << GiNaC::latex;
    int named = 0;
    body << "\\begin{flushleft}\n"
         << "\\noindent\n";
    bool first = true;
    // c is taken by value because its sign may be flipped below.
    for_each_stored_term(*this, Nesting::z_outermost, [&](const Term& term, GiNaC::ex c) {
        // The sign goes in front when that shortens the coefficient's text.
        if (GiNaC::is_a<GiNaC::add>(c)) {
            if (!first)
                body << "$+$\n";
        } else if (plain_text(c).size() > plain_text(-c).size()) {
            // For -2*a the text is longer than that of 2*a, so a minus is written, even before the
            // first term, and 2*a is kept. A coefficient of -1 becomes 1 and is then left out.
            c = -c;
            body << "$-$\n";
        } else if (!first) {
            body << "$+$\n";
        }
        // The derivative part and its closing dollar need math mode open. The else branch opens it
        // itself; the other relies on factorize_latex to leave it open.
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
    // The dollar closes the block opened for the right-hand side. A non-zero named ends the
    // equation with a comma and "where:" to lead into the definitions.
    body << (named == 0 ? ".$\n" : ",$\n\\vskip 1em\nwhere:\n");
    body << "\\end{flushleft}\n";

    std::ostringstream f;
    f << GiNaC::latex << body.str() << "\n";
    const std::string d = defs.str();
    if (!d.empty())
        f << "\\begin{flushleft}\n"
          << "\\scriptsize\n"
          << "\\noindent\n"
          << d << "\\end{flushleft}\n";
    return file_io::write_whole_file(format_string("%s/%s/%s.tex", dir, sub, name.c_str()),
                                     f.str());
}
