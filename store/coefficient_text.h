// The coefficient text that the readers accept, and its bounds. The writers
// print an expanded sum of products of numbers, names and powers of them
// (GiNaC's plain form, half powers as sqrt); the reader takes that language
// and nothing more: numbers, names, + - * / ^, parentheses and sqrt of one
// argument. No other function is ever called, so no text reaches code that
// could crash on it. The bounds keep what is accepted affordable: the
// generator's files are far inside them (parentheses nested once, exponents
// up to 5, at most some 9000 terms in 320 KB up to order 6), while text beyond
// them would exhaust the stack, or stall the algebra that normalises and
// typesets a coefficient.
#pragma once

#include <cstddef>
#include <string>

#include <ginac/ginac.h>

namespace coefficient_text {

// Far above the largest file a run writes (some 300 KB, a symbolic D2Q9 run
// of order 5), and read and refused within a second.
constexpr size_t max_file_bytes = 4 << 20;
// Depth of parentheses, sqrt( included. A chain of signs is folded, not nested.
constexpr int max_nesting = 32;
// The largest exponent in absolute value, also as the product of the
// exponents of powers nested in one another: (a^8)^8 counts 64.
constexpr long max_exponent = 64;
// Digits of one number, and of a decimal exponent (1e999).
constexpr int max_number_digits = 40;
constexpr int max_decimal_exponent_digits = 3;
// The cost of normalising a coefficient grows with the terms of its expanded
// numerator and denominator, and fastest with both: 10000 terms in three
// symbols over 1 take a third of a second, 13000 over 6400 seven seconds. The
// bound is on their product, by the estimate below, taken before any algebra.
constexpr double max_expansion_cost = 200000;

// An upper estimate of the terms of the expanded numerator and denominator of
// e once brought over one denominator: a sum adds its numerators over the
// product of its denominators, a product multiplies, a k-term sum to the
// integer power n has C(n+k-1, k-1) monomials (n < 0 swaps the parts). A
// power to a fraction counts as one term. Saturates far above every bound.
struct Size {
    double numerator = 1, denominator = 1;
    // numerator * denominator
    double cost() const;
};
Size expanded_size(const GiNaC::ex& e);
// The size of the part of e, e itself or a part that is normalised on its
// own (the basis of a power to a fraction), whose cost is largest.
Size costliest_part(const GiNaC::ex& e);

// Reads text as one coefficient. Names come from names' symbol table; a name
// it lacks becomes a fresh symbol entered into it (so one parser gives one
// symbol per name across files), or is refused when names is strict. False,
// with the reason, for text outside the language or beyond a bound, and for
// an error of the algebra met while the value is built (division by zero).
bool parse(const std::string& text, GiNaC::parser& names, GiNaC::ex& value,
           std::string& reason);

// The coefficient in the file at path: its first line, which must be whole
// (end in a line end) and not empty, read by parse(). False, with the
// reason, for anything else; nothing is reported.
bool read_file(const std::string& path, GiNaC::parser& names, GiNaC::ex& value,
               std::string& reason);

} // namespace coefficient_text
