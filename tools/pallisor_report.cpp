/*
 * Compares the equations of one setting over the collision models and writes a LaTeX file per
 * equation. The source paths are located first; then each equation's models are loaded into stores
 * of their own, and one walk over the reference store splits the terms into common and differing
 * ones. Both kinds go to one text builder, which collects equation and notes in separate streams
 * and joins them at the end. The expressions share a single symbol context, since GiNaC compares
 * symbols by identity. Read failures are gathered and thrown after the last equation.
 */
#include "tools/pallisor_report.h"

#include <iostream>
#include <vector>

#include "store/base.h"
#include "store/file_io.h"
#include "store/problems.h"
#include "tools/lbm_local.h"
#include "tools/tool_main.h"

// The row number is shared with ModelSet's arrays and with Sources, and the first found row
// becomes the reference, so reordering the rows changes which model the others are measured
// against.
const std::array<ModelRow, model_count> model_table = {{
    {"srt", "SRT"},
    {"mrt1", "MRT1"},
    {"mrt2", "MRT2"},
    {"clbm1", "CLBM1"},
    {"clbm2", "CLBM2"},
    {"culbm1", "CuLBM1"},
    {"culbm2", "CuLBM2"},
    {"culbm", "CuLBM"},
    {"special", "\\RAWMODEL"},
}};

// Equation numbers looked for, whatever the truncation order.
static constexpr int equation_count = 4;

// Callers index stores with the result, so pallisor checks that it is not negative before any text
// is built.
int ModelSet::reference() const {
    for (int m = 0; m < model_count; ++m)
        if (found[m])
            return m;
    return -1;
}

// --- the term walk -----------------------------------------------------------

GiNaC::ex scale_factor(const Term& term, const GiNaC::symbol& dl, const GiNaC::symbol& dt) {
    const Derivative& a = term.first;
    int space = a.x + a.y + a.z;
    int time = a.t;
    if (term.product) {
        space += term.second.x + term.second.y + term.second.z;
        time += term.second.t;
    }
    // Taking 1 from the time order leaves a factor 1/dt on purely spatial terms. The product of d
    // rho/dt and du/dx has space 1 and time 1 and gives dl; d^2 rho/dx^2 gives dl^2/dt.
    return GiNaC::pow(dl, space) * GiNaC::pow(dt, time - 1);
}

bool same_in_all(ModelSet& models, const Term& term) {
    const int ref = models.reference();
    const GiNaC::ex c = term_value(models.stores[ref], term);
    // GiNaC's != yields a relation, which the cast evaluates. o*(1+o) and o+o^2 count as
    // different, since neither is expanded. With a single model found the loop compares nothing
    // and every term is common.
    for (int m = ref + 1; m < model_count; ++m)
        if (models.found[m] && static_cast<bool>(term_value(models.stores[m], term) != c))
            return false;
    return true;
}

// --- the LaTeX text of one equation --------------------------------------------

namespace {

bool is_one(const GiNaC::ex& e) {
    return e.is_equal(GiNaC::ex(1));
}

} // namespace

ComparisonText::ComparisonText(int eq, std::string label_prefix, bool hyperref)
    : equation_mark_(format_string("(%d)\\modelq", eq)),
      model_mark_(format_string("(%d),\\modelqc", eq)), label_prefix_(std::move(label_prefix)),
      hyperref_(hyperref) {
    // The format sticks to the stream and writes no characters, so notes_ stays empty until the
    // first note, which file_text relies on.
    body_ << GiNaC::latex;
    notes_ << GiNaC::latex;
    body_ << "\\begin{flushleft}\n"
          << "\\noindent\n";
}

std::string ComparisonText::derivative_block(TPDE& ref, const Term& term) const {
    const Derivative& a = term.first;
    const Derivative& b = term.second;
    if (!term.product)
        return "{\\color{blue}" + ref.derivative_tex(a.q, a.t, a.x, a.y, a.z) + "}";
    // The flat index covers field and derivative orders together, so equal indices mean a square.
    if (a.i == b.i)
        return "\\left({\\color{blue}" + ref.derivative_tex(b.q, b.t, b.x, b.y, b.z) +
               "}\\right)^2";
    return "{\\color{blue}" + ref.derivative_tex(a.q, a.t, a.x, a.y, a.z) + " " +
           ref.derivative_tex(b.q, b.t, b.x, b.y, b.z) + "}";
}

std::string ComparisonText::coefficient_name(TPDE& ref, const Term& term) const {
    const Derivative& a = term.first;
    const Derivative& b = term.second;
    std::string name = "C_{" + ref.derivative_tex_short(a.q, a.t, a.x, a.y, a.z);
    if (term.product)
        name += "," + ref.derivative_tex_short(b.q, b.t, b.x, b.y, b.z);
    return name + "}";
}

void ComparisonText::same_term(TPDE& ref, const Term& term, GiNaC::ex c, const GiNaC::ex& s) {
    // Returning before anything is written leaves first_ as it was, so a vanishing term causes no
    // stray plus.
    if (c.is_zero())
        return;
    // A product or power is shown negated when its negation reads shorter;
    // a sum keeps its signs inside.
    if (!GiNaC::is_a<GiNaC::add>(c) && plain_text(-c).size() < plain_text(c).size()) {
        // For c = -2*o*dl and s = dl the negation is shorter: a minus goes out, even for the first
        // term, and dividing by s below leaves 2*o to stand in front of dl. A plus is written only
        // between terms.
        c = -c;
        body_ << "$-$\n";
    } else if (!first_) {
        body_ << "$+$\n";
    }
    if (!is_one(s))
        c = GiNaC::expand(c / s).normal();
    body_ << "$";
    if (!is_one(c))
        ref.factorize_latex_simple(body_, c);
    if (!is_one(s))
        body_ << s;
    body_ << derivative_block(ref, term) << "$\n";
    first_ = false;
}

void ComparisonText::differing_term(ModelSet& models, const Term& term, const GiNaC::ex& s) {
    const int ref = models.reference();
    TPDE& r = models.stores[ref];
    const std::string A = coefficient_name(r, term);
    const std::string B = derivative_block(r, term);
    const std::string n = std::to_string(n_);
    const std::string& P = label_prefix_;

    if (!first_)
        body_ << "$+$\n";
    body_ << "${\\color{darkgreen}";
    if (hyperref_)
        body_ << "\\hyperref[C" << P << n << "]";
    // This group is the argument of the hyperref command. Without links it is a plain group, so
    // the three closing braces balance either way.
    body_ << "{" << A << "^{" << equation_mark_ << "}}}";
    if (!is_one(s))
        body_ << s;
    body_ << B << "$\n";
    if (hyperref_)
        body_ << "{\\phantomsection\\label{E" << P << n << "}} \n";

    if (hyperref_)
        notes_ << "\\phantomsection\\label{C" << P << n << "}\n";
    notes_ << "\n\\noindent\\textbf{coefficient ${\\color{darkgreen}" << A << "^{" << equation_mark_
           << "}}$ at ";
    if (hyperref_)
        notes_ << "\\hyperref[E" << P << n << "]";
    notes_ << "{$" << B << "$}:"
           << "}\n\\vskip 1em\n\n";

    for (int m = ref; m < model_count; ++m) {
        if (!models.found[m])
            continue;
        const GiNaC::ex cm = term_value(models.stores[m], term);
        notes_ << "${\\color{darkgreen}" << A << "^{" << model_mark_ << "\\mathrm{"
               << model_table[m].label << "}}} = \n ";
        // A value met in an earlier model is named by that model instead.
        int same = -1;
        // Zero is not looked up, so each model that has it gets it written out. For values o, 2*o,
        // o in three rows, the first two are printed and the third names the first. Since k runs
        // upward, the model named is one whose own line shows the value in full.
        if (!cm.is_zero())
            for (int k = ref; k < m && same < 0; ++k)
                if (models.found[k] && static_cast<bool>(term_value(models.stores[k], term) == cm))
                    same = k;
        if (same >= 0)
            notes_ << A << "^{" << model_mark_ << "\\mathrm{" << model_table[same].label
                   << "}} \n ";
        else
            r.factorize_latex_simple(notes_, GiNaC::expand(cm / s).normal());
        notes_ << "$\n\\vskip 1em\n\n";
    }
    // Advanced only here, after term and note have used the same number; common terms take none.
    ++n_;
    first_ = false;
}

std::string ComparisonText::file_text() const {
    const std::string notes = notes_.str();
    std::string text = body_.str();
    text += notes.empty() ? "$=0.$\n" : "$=0,$\n\\vskip 1em\nwhere:";
    text += "\\end{flushleft}\n";
    text += "\n";
    if (!notes.empty())
        text += "\\begin{flushleft}\n\\scriptsize\n\\noindent\n" + notes + "\\end{flushleft}\n";
    return text;
}

std::string comparison_text(ModelSet& models, int eq, const std::string& label_prefix,
                            bool hyperref, int mfco, const GiNaC::symbol& dl,
                            const GiNaC::symbol& dt) {
    TPDE& ref = models.stores[models.reference()];
    ComparisonText text(eq, label_prefix, hyperref);
    // The walk also brings terms that are 0 in the reference, so a term that only a later model
    // has reaches differing_term. A term of one store can be looked up in the others because
    // pallisor allocates them all with the same fields, order and mfco.
    for_each_term(ref, mfco, [&](const Term& term) {
        const GiNaC::ex s = scale_factor(term, dl, dt);
        if (same_in_all(models, term))
            text.same_term(ref, term, term_value(ref, term), s);
        else
            text.differing_term(models, term, s);
    });
    return text.file_text();
}

// --- the program -------------------------------------------------------------

namespace {

// Whether the result directory run holds equation eq, whose path is then
// set. A run that exists but is no directory is reported and holds none.
bool has_equation(const std::string& run, int eq, std::string& path) {
    std::string reason;
    switch (file_io::directory(run, reason)) {
    case file_io::Entry::absent:
        return false;
    case file_io::Entry::unusable:
        problems::file(run, reason);
        return false;
    case file_io::Entry::present:
        break;
    }
    path = format_string("%s/pde_%02d", run.c_str(), eq);
    int err = 0;
    // Anything but absent counts, so an entry that is there but unusable still takes precedence
    // over the plain run.
    return file_io::entry(path, err) != file_io::Entry::absent;
}

// The equation directory of every model and equation: per model the
// symbolic run first, then the plain one (also when the symbolic name is
// taken by something that is no directory); "" where neither has it.
using Sources = std::array<std::array<std::string, model_count>, equation_count>;
Sources discover(const char* prefix, const char* suffix, bool& any) {
    // The strings start empty, and pallisor reads an empty one as a model without the equation.
    Sources sources;
    any = false;
    for (int eq = 0; eq < equation_count; ++eq)
        for (int m = 0; m < model_count; ++m) {
            const std::string plain_run =
                format_string("%s_%s_%s", prefix, model_table[m].word, suffix);
            for (const std::string& run : {plain_run + "_symbolic", plain_run}) {
                std::string path;
                if (has_equation(run, eq, path)) {
                    sources[size_t(eq)][size_t(m)] = path;
                    any = true;
                    // Leaves only the loop over the two names, so the plain run is tried just when
                    // the symbolic one has no such equation.
                    break;
                }
            }
        }
    return sources;
}

} // namespace

void pallisor(char const* prefix, char const* suffix, int order, int mfco, bool hyperref) {
    LBM_local context;
    symbol_table table = pallisor_symbol_table(context);
    std::vector<GiNaC::ex> fields = context.fields();
    std::vector<std::string> failures;
    const std::string compare_dir =
        format_string("compare_%s_%s_%d_%d", prefix, suffix, order, mfco);

    // A run that finds nothing to compare leaves every earlier comparison.
    bool any_equation = false;
    const Sources sources = discover(prefix, suffix, any_equation);
    if (!any_equation)
        throw report_failure({format_string(
            "no equation found for prefix %s and suffix %s (looked for %s_<model>_%s and "
            "%s_<model>_%s_symbolic)",
            prefix, suffix, prefix, suffix, prefix, suffix)});

    for (int eq = 0; eq < equation_count; ++eq) {
        ModelSet models;
        for (int m = 0; m < model_count; ++m) {
            const std::string& path = sources[size_t(eq)][size_t(m)];
            if (path.empty())
                continue;
            std::cout << "pde " << eq << " found " << path << "\n";
            // Whatever fails while a model is read leaves only it out.
            try {
                TPDE& store = models.stores[m];
                store.allocate(fields, order, mfco, context.t, context.x, context.y, context.z);
                // If allocate or load throws, the flag keeps its false, so a throw and a false
                // result both end in the failure entry below.
                models.found[m] = store.load(path.c_str(), table);
            } catch (...) {
                problems::file(path, problems::current_reason());
            }
            if (!models.found[m])
                failures.push_back(format_string(
                    "could not read %s: model %s left out of the comparison of equation %d",
                    path.c_str(), model_table[m].word, eq));
        }

        const std::string file = format_string("%s/pde_%02d.tex", compare_dir.c_str(), eq);
        bool written = false;
        if (models.reference() >= 0 && file_io::make_directory(compare_dir)) {
            // For equation 1, prefix p and suffix s at 4 and 2 this is
            // "compare_1_compare_p_s_4_2_". The equation number keeps the labels apart when one
            // document includes several of the files.
            const std::string label_prefix =
                format_string("compare_%d_%s_", eq, compare_dir.c_str());
            // An error of the algebra while this equation is typeset stays
            // with it.
            try {
                // The text is built completely before write_whole_file is entered, so an exception
                // from the algebra comes before any writing.
                written = file_io::write_whole_file(
                    file, comparison_text(models, eq, label_prefix, hyperref, mfco, context.dl,
                                          context.dt));
            } catch (...) {
                problems::file(file, problems::current_reason() + " (not written)");
            }
        }
        // No comparison of an earlier run stands for an equation not written now.
        if (!written)
            file_io::remove_file(file);
    }
    // Thrown last, so that one unreadable model does not keep the other equations from being
    // written.
    if (!failures.empty())
        throw report_failure(failures);
}
