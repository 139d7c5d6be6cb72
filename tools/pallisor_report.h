// The comparison report: the equations of one setting computed with several
// collision models, compared coefficient by coefficient in LaTeX.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <ginac/ginac.h>

#include "store/term_walk.h"
#include "store/tpde.h"

// --- models ------------------------------------------------------------------

constexpr int model_count = 9;

// A row of the model table: the collision-model part of a result-directory
// name and the LaTeX text that names the model in the notes.
struct ModelRow {
    const char* word;
    const char* label;
};

extern const std::array<ModelRow, model_count> model_table;

// The models of one equation, by row of the model table: found[m] is set
// exactly when stores[m] is allocated and holds the equation as read. The
// reference model is the first found row.
struct ModelSet {
    TPDE stores[model_count];
    bool found[model_count] = {};

    // -1 when no model is found.
    int reference() const;
};

// --- the term walk -----------------------------------------------------------

// The comparison's walk over the reference store's terms: the term walk with
// z outermost, products only while their order is at most mfco. Every term is
// met, also one whose value is 0 in every model.
template <class F> void for_each_term(const TPDE& ref, int mfco, F&& f) {
    for_each_term(ref, Nesting::z_outermost, mfco, std::forward<F>(f));
}

// dl^(spatial orders) dt^(time orders - 1) of the term: 1 exactly for the
// first time derivatives.
GiNaC::ex scale_factor(const Term& term, const GiNaC::symbol& dl, const GiNaC::symbol& dt);

// True unless some found model after the reference has a value that differs
// from the reference value as it stands (nothing expanded or normalised).
bool same_in_all(ModelSet& models, const Term& term);

// --- the LaTeX text of one equation --------------------------------------------

// The comparison file of one equation as it is built: body receives the
// equation, notes the note of every named coefficient. Terms are written in
// walk order; named coefficients are numbered from 1 (n), each named term
// linked to its note and back when hyperref is set.
class ComparisonText {
  public:
    ComparisonText(int eq, std::string label_prefix, bool hyperref);

    // A term whose value c is the same in every found model; nothing for 0.
    void same_term(TPDE& ref, const Term& term, GiNaC::ex c, const GiNaC::ex& s);
    // A term whose value differs: a named coefficient and its note with each
    // found model's value or the name of an earlier model of equal value.
    void differing_term(ModelSet& models, const Term& term, const GiNaC::ex& s);

    // The whole file text, ending written: "$=0.$" or "$=0,$ ... where:", then
    // the notes block when any coefficient was named.
    std::string file_text() const;

  private:
    std::string derivative_block(TPDE& ref, const Term& term) const;
    std::string coefficient_name(TPDE& ref, const Term& term) const;

    std::ostringstream body_;
    std::ostringstream notes_;
    std::string equation_mark_;
    std::string model_mark_;
    std::string label_prefix_;
    bool hyperref_;
    bool first_ = true;
    int n_ = 1;
};

// The comparison text of one equation of models (at least one found).
std::string comparison_text(ModelSet& models, int eq, const std::string& label_prefix,
                            bool hyperref, int mfco, const GiNaC::symbol& dl,
                            const GiNaC::symbol& dt);

// --- the program -------------------------------------------------------------

// For eq = 0..3: reads "<prefix>_<word>_<suffix>_symbolic/pde_NN" or else
// "<prefix>_<word>_<suffix>/pde_NN" of every model that has it (a "pde "
// line each), and writes compare_<prefix>_<suffix>_<order>_<mfco>/pde_NN.tex
// in the current directory. A model whose equation cannot be read is left
// out of that equation's comparison; an equation whose typesetting fails gets
// no file. Throws report_failure when no model has any equation (nothing is
// changed then), and at the end when something could not be read or written.
void pallisor(char const* prefix, char const* suffix, int order, int mfco, bool hyperref);
