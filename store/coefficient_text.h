// Bounds on the coefficient text that the readers hand to the parser. The
// generator's files are far inside them (under 1 KB, parentheses nested once,
// exponents up to 5 in absolute value); text beyond them would crash the
// parser (deep nesting exhausts its stack) or stall the algebra (a huge power
// is expanded term by term), so it is refused before it is parsed.
#pragma once

#include <cstddef>
#include <string>

namespace coefficient_text {

constexpr size_t max_file_bytes = 65536;
// Depth of (), [] and {} together.
constexpr int max_nesting = 32;
// The largest exponent, also as the product of the exponents of powers nested
// in one another: (a^8)^8 counts 64.
constexpr long max_exponent = 64;
// Digits of one number, and of a decimal exponent (1e999).
constexpr int max_number_digits = 40;
constexpr int max_decimal_exponent_digits = 3;

// True when text lies within the bounds; otherwise reason says which bound it
// breaks. Malformed text that is within them is left to the parser.
bool within_bounds(const std::string& text, std::string& reason);

} // namespace coefficient_text
