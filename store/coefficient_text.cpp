/*
 * Reads the text of a coefficient into a GiNaC expression and refuses it, with a reason, when it
 * is malformed or too costly to expand. read_file passes the first line of a file to parse, which
 * runs the recursive descent Reader and then estimates, without expanding, how many terms the
 * parts of the result could reach. Inside the Reader a refusal is an exception; parse turns it
 * into false and a reason, and assigns the value only after both stages pass. Names live in the
 * symbol table of the caller's GiNaC::parser, which ties together the texts read through it.
 */
#include "store/coefficient_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "store/file_io.h"
#include "store/problems.h"

namespace coefficient_text {

// --- the cost estimate -----------------------------------------------------

namespace {

// Far above every bound, and far below overflow of a product of two.
constexpr double saturation = 1e18;

// The estimates pass through here after each product or sum, so they stay finite however large the
// expression is.
double capped(double v) {
    return std::min(v, saturation);
}

// C(a + b, a): the monomials of degree a in b + 1 variables. Each step of the
// loop multiplies by at least 2, so it saturates within some 60 steps.
double monomials(double a, double b) {
    const double low = std::min(a, b), high = std::max(a, b);
    double v = 1;
    // After step i, v is C(high + i, i), a whole number, because the multiplication comes before
    // the division. For a = b = 2 it runs 1, 3, 6 = C(4, 2). With low = 0 the loop is skipped and
    // the result is 1.
    for (double i = 1; i <= low && v < saturation; ++i)
        v = capped(v * (high + i) / i);
    return v;
}

// Declared ahead because the three functions below call it for their operands and it calls them.
// costliest is carried through the whole walk and collects the maximum.
Size size_of(const GiNaC::ex& e, Size& costliest);

// n1/d1 + n2/d2 + ... = (n1 d2 d3 ... + d1 n2 d3 ... + ...) / (d1 d2 ...).
Size sum_size(const GiNaC::ex& e, Size& costliest) {
    std::vector<Size> parts;
    for (const GiNaC::ex& op : e)
        parts.push_back(size_of(op, costliest));
    // Products from both sides give each term the denominators of all others without dividing,
    // which would go wrong once a product has been capped. For 1/(x+y) + z the parts are 1/2 and
    // 1/1: the denominator is 2 and the numerator 2 + 1 = 3, as in (1 + xz + yz)/(x+y).
    std::vector<double> before(parts.size() + 1, 1.0); // products of the denominators before k
    for (size_t k = 0; k < parts.size(); ++k)
        before[k + 1] = capped(before[k] * parts[k].denominator);
    Size s;
    s.denominator = before.back();
    s.numerator = 0;
    double after = 1; // product of the denominators after k
    for (size_t k = parts.size(); k-- > 0;) {
        s.numerator = capped(s.numerator + capped(capped(before[k] * parts[k].numerator) * after));
        after = capped(after * parts[k].denominator);
    }
    return s;
}

// Like terms are not merged, so this is an upper bound: (x+y)(x-y) counts 2 * 2 = 4 terms although
// two of them cancel.
Size product_size(const GiNaC::ex& e, Size& costliest) {
    Size s;
    for (const GiNaC::ex& op : e) {
        const Size f = size_of(op, costliest);
        s.numerator = capped(s.numerator * f.numerator);
        s.denominator = capped(s.denominator * f.denominator);
    }
    return s;
}

// (n/d)^m = C(m + #n - 1, m) terms over C(m + #d - 1, m) terms; a negative m
// swaps them. Any other power is one term to the algebra, whose basis is
// still normalised on its own.
Size power_size(const GiNaC::ex& e, Size& costliest) {
    // The basis is measured before the exponent is looked at, so it enters costliest even when the
    // power itself then counts as one term, as with a square root.
    const Size b = size_of(e.op(0), costliest);
    const GiNaC::ex& exponent = e.op(1);
    if (!GiNaC::is_a<GiNaC::numeric>(exponent) ||
        !GiNaC::ex_to<GiNaC::numeric>(exponent).is_integer())
        return Size();
    const GiNaC::numeric& n = GiNaC::ex_to<GiNaC::numeric>(exponent);
    const double m = capped(GiNaC::abs(n).to_double());
    Size s;
    // For (x+y)^3 the basis has 2 terms over 1, which gives C(4, 3) = 4 terms over 1; for (x+y)^-3
    // the swap below makes it 1 over 4.
    s.numerator = monomials(m, b.numerator - 1);
    s.denominator = monomials(m, b.denominator - 1);
    if (n.is_negative())
        std::swap(s.numerator, s.denominator);
    return s;
}

Size size_of(const GiNaC::ex& e, Size& costliest) {
    Size s;
    if (GiNaC::is_a<GiNaC::add>(e))
        s = sum_size(e, costliest);
    else if (GiNaC::is_a<GiNaC::mul>(e))
        s = product_size(e, costliest);
    else if (GiNaC::is_a<GiNaC::power>(e))
        s = power_size(e, costliest);
    // The comparison comes after the operands have been visited, so costliest covers the inner
    // parts too. Symbols and numbers keep the default size.
    if (s.cost() > costliest.cost())
        costliest = s;
    return s;
}

} // namespace

double Size::cost() const {
    return capped(numerator * denominator);
}

Size expanded_size(const GiNaC::ex& e) {
    Size costliest;
    return size_of(e, costliest);
}

// This can exceed expanded_size of the same expression: the square root of a long sum is one term
// as a whole, while the sum below it has its full size.
Size costliest_part(const GiNaC::ex& e) {
    Size costliest;
    size_of(e, costliest);
    return costliest;
}

// --- the reader ------------------------------------------------------------

namespace {

// Why a text is refused; thrown inside the reader only.
struct refused {
    std::string reason;
};

[[noreturn]] void refuse(std::string reason) {
    throw refused{std::move(reason)};
}

// The character tests of <cctype> are undefined for negative values, which bytes above 127 have
// where char is signed; hence the casts here and below.
bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
// Every character that the language uses somewhere.
bool in_alphabet(char c) {
    // The comma is missing on purpose of the grammar: it is refused as a character, except after
    // the argument of sqrt, where call() gives its own reason.
    return is_name_char(c) || std::isspace(static_cast<unsigned char>(c)) ||
           std::string("+-*/^().").find(c) != std::string::npos;
}

std::string shown(char c) {
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    char code[16];
    std::snprintf(code, sizeof code, "the byte 0x%02x", unsigned(static_cast<unsigned char>(c)));
    return code;
}

std::string exponent_beyond(const std::string& what) {
    return "an exponent beyond " + std::to_string(max_exponent) + " (" + what +
           "): a larger power costs too much to expand";
}

// A part read so far: its value and the largest product of the exponents of
// powers nested in one another within it.
struct Part {
    GiNaC::ex value;
    long reach = 1;
};

// Recursive descent over
//   sum     := product (('+' | '-') product)*
//   product := signed (('*' | '/') signed)*
//   signed  := ('+' | '-')* power
//   power   := primary ['^' exponent]
//   primary := number | name | 'sqrt' '(' sum ')' | '(' sum ')'
//   exponent:= [sign] digits | '(' [sign] digits ['/' digits] ')'
// Only parentheses recurse, and they are counted.
class Reader {
  public:
    // Text and parser are held by reference, so both must outlive the Reader.
    Reader(const std::string& text, GiNaC::parser& names) : s_(text), names_(names) {}

    GiNaC::ex read() {
        const Part p = sum();
        skip_blanks();
        // sum() stops at the first character it cannot use, so leftovers show here: "x y" reads x
        // and is refused at y, as there is no implied multiplication.
        if (pos_ < s_.size())
            unexpected();
        return p.value;
    }

  private:
    Part sum() {
        Part first = product();
        // The terms are collected and added in one go, so a long sum is not rebuilt for each new
        // term. A minus goes into its own term, which keeps a - b + c equal to (a - b) + c.
        GiNaC::exvector terms{first.value};
        long reach = first.reach;
        while (skip_blanks(), at('+') || at('-')) {
            const bool minus = s_[pos_++] == '-';
            const Part t = product();
            terms.push_back(minus ? -t.value : t.value);
            reach = std::max(reach, t.reach);
        }
        return {terms.size() == 1 ? terms[0] : GiNaC::ex(GiNaC::add(terms)), reach};
    }

    Part product() {
        Part first = signed_power();
        GiNaC::exvector factors{first.value};
        long reach = first.reach;
        while (skip_blanks(), at('*') || at('/')) {
            const bool divide = s_[pos_++] == '/';
            const Part f = signed_power();
            // Division applies to the next factor alone, so 6/2*3 is 6 * 1/2 * 3 = 9. A zero
            // divisor makes GiNaC throw, and parse() reports that as a refusal.
            factors.push_back(divide ? GiNaC::pow(f.value, -1) : f.value);
            reach = std::max(reach, f.reach);
        }
        return {factors.size() == 1 ? factors[0] : GiNaC::ex(GiNaC::mul(factors)), reach};
    }

    // A chain of signs is folded here, however long.
    Part signed_power() {
        bool negative = false;
        while (skip_blanks(), at('+') || at('-'))
            negative ^= s_[pos_++] == '-';
        // The sign is applied after the power has been read, so -x^2 is -(x^2). Two minus signs
        // cancel.
        Part p = power();
        if (negative)
            p.value = -p.value;
        return p;
    }

    Part power() {
        // One exponent is read per primary. In x^2^3 the second '^' is left over and the text is
        // refused, so towers need parentheses.
        Part base = primary();
        skip_blanks();
        if (!at('^'))
            return base;
        ++pos_;
        long magnitude = 0;
        const GiNaC::numeric e = exponent(magnitude);
        // Nested powers multiply: in (x^3)^4 the reach is 3 and the magnitude 4, so 12 is tested.
        // Both factors are already within max_exponent, since exponent() checks the magnitude and
        // this line checked the inner reach.
        if (base.reach * magnitude > max_exponent)
            refuse(exponent_beyond(std::to_string(base.reach * magnitude) +
                                   " by powers nested in one another"));
        // An exponent of 0 leaves the reach as it was, so the reach stays at least 1 for the
        // powers around it. The denominator of a fractional exponent does not lower it.
        return {GiNaC::pow(base.value, e), base.reach * std::max(magnitude, 1L)};
    }

    // A whole number, or p/q in parentheses (a half power is printed as
    // sqrt, others so); magnitude is |p|.
    GiNaC::numeric exponent(long& magnitude) {
        skip_blanks();
        const bool paren = at('(');
        if (paren) {
            ++pos_;
            skip_blanks();
        }
        bool negative = false;
        if (at('+') || at('-')) {
            negative = s_[pos_++] == '-';
            skip_blanks();
        }
        std::string shown_value = negative ? "-" : "";
        magnitude = exponent_digits(shown_value);
        long denominator = 1;
        skip_blanks();
        // A slash belongs to the exponent only inside parentheses: x^(1/2) is a root, while x^1/2
        // ends the exponent at 1 and leaves "/2" to product().
        if (paren && at('/')) {
            ++pos_;
            skip_blanks();
            shown_value += "/";
            denominator = exponent_digits(shown_value);
            // Tested here because the numeric built at the end divides by it.
            if (denominator == 0)
                refuse("division by zero");
            skip_blanks();
        }
        if (paren) {
            if (!at(')'))
                refuse("an exponent that is not a whole number");
            ++pos_;
        }
        if (magnitude > max_exponent || denominator > max_exponent)
            refuse(exponent_beyond(shown_value));
        return GiNaC::numeric(negative ? -magnitude : magnitude, denominator);
    }

    // Digits of an exponent, as a value that saturates beyond the bound.
    long exponent_digits(std::string& shown_value) {
        if (!(pos_ < s_.size() && is_digit(s_[pos_])))
            refuse("an exponent that is not a whole number");
        long v = 0;
        for (; pos_ < s_.size() && is_digit(s_[pos_]); ++pos_) {
            // Once v is past the bound it stops growing, so a long run of digits cannot overflow
            // it, yet the digits are still consumed. The text kept for the message is cut at 24
            // characters.
            if (v <= max_exponent)
                v = 10 * v + (s_[pos_] - '0');
            if (shown_value.size() < 24)
                shown_value += s_[pos_];
        }
        // Without this test x^2.5 would be read as x^2 and then fail at ".5" with a less helpful
        // reason.
        if (pos_ < s_.size() && (s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E'))
            refuse("a decimal exponent: an exponent must be a whole number");
        return v;
    }

    Part primary() {
        skip_blanks();
        if (pos_ >= s_.size())
            refuse("parse error: unexpected end of text");
        const char c = s_[pos_];
        if (c == '(') {
            open();
            Part p = sum();
            close();
            return p;
        }
        if (is_digit(c) || c == '.')
            return {number(), 1};
        if (!is_name_start(c))
            unexpected();
        const size_t start = pos_;
        while (pos_ < s_.size() && is_name_char(s_[pos_]))
            ++pos_;
        const std::string name = s_.substr(start, pos_ - start);
        // Blanks may stand before the parenthesis, so "sqrt (x)" is a call. A name followed by '('
        // is taken as a call in any case: x(y) is refused as a function, not read as a product.
        skip_blanks();
        if (at('('))
            return call(name);
        return {named(name), 1};
    }

    Part call(const std::string& name) {
        if (name != "sqrt")
            refuse("a call of " + name + "(...): no function but sqrt is allowed");
        open();
        skip_blanks();
        // Looked for before sum(), which would otherwise report the ')' as a plain parse error.
        if (at(')'))
            refuse("sqrt takes one argument");
        Part p = sum();
        skip_blanks();
        if (at(','))
            refuse("sqrt takes one argument");
        close();
        return {GiNaC::sqrt(p.value), p.reach};
    }

    // Digits with at most one point, then an optional decimal exponent, read
    // as GiNaC reads a number (a point makes it a float).
    GiNaC::ex number() {
        const size_t start = pos_;
        int digits = 0, points = 0;
        for (; pos_ < s_.size() && (is_digit(s_[pos_]) || s_[pos_] == '.'); ++pos_)
            (s_[pos_] == '.' ? points : digits) += 1;
        if (digits == 0 || points > 1)
            refuse("malformed number");
        // The limits on digits, here and for the decimal exponent, are tested before GiNaC
        // converts the text, so the conversion works on input of bounded length.
        if (digits > max_number_digits)
            refuse("a number of more than " + std::to_string(max_number_digits) + " digits");
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            size_t p = pos_ + 1;
            if (p < s_.size() && (s_[p] == '+' || s_[p] == '-'))
                ++p;
            int exp_digits = 0;
            for (; p < s_.size() && is_digit(s_[p]); ++p)
                ++exp_digits;
            if (exp_digits > max_decimal_exponent_digits)
                refuse("a decimal exponent of more than " +
                       std::to_string(max_decimal_exponent_digits) + " digits");
            // The 'e' is taken only with digits behind it: "1e-3" is one number, while "2e" reads
            // 2 and leaves the 'e' to be refused by the caller.
            if (exp_digits > 0)
                pos_ = p;
        }
        return GiNaC::numeric(s_.substr(start, pos_ - start).c_str());
    }

    // The table's value of a name; a name it lacks is a symbol of that name,
    // the same one in every later text read through the same parser.
    GiNaC::ex named(const std::string& name) {
        GiNaC::symtab& table = names_.get_syms();
        const auto found = table.find(name);
        if (found != table.end())
            return found->second;
        if (names_.strict)
            refuse("unknown name " + name);
        // GiNaC symbols made separately differ even under the same name, so the new one goes into
        // the table at once. It stays there even if the rest of the text is refused. A strict
        // parser does not get this far.
        const GiNaC::ex s = GiNaC::symbol(name);
        table[name] = s;
        return s;
    }

    // Expects pos_ at the '('. The count limits the recursion from sum() down to primary() and
    // back, and so the stack used. The parentheses of an exponent bypass it because they do not
    // recurse.
    void open() {
        if (++depth_ > max_nesting)
            refuse("parentheses nested deeper than " + std::to_string(max_nesting));
        ++pos_;
    }

    void close() {
        skip_blanks();
        if (pos_ >= s_.size())
            refuse("parse error: a closing parenthesis is missing");
        if (!at(')'))
            unexpected();
        ++pos_;
        --depth_;
    }

    // Needs pos_ inside the text, which the callers check first. A foreign character is named
    // alone; otherwise the whole name or number is quoted, up to 24 characters.
    [[noreturn]] void unexpected() {
        const char c = s_[pos_];
        if (!in_alphabet(c))
            refuse(shown(c) + " is not allowed");
        size_t end = pos_ + 1;
        if (is_name_char(c) || c == '.')
            while (end < s_.size() && (is_name_char(s_[end]) || s_[end] == '.'))
                ++end;
        refuse("parse error: unexpected \"" + s_.substr(pos_, std::min<size_t>(end - pos_, 24)) +
               "\"");
    }

    bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

    void skip_blanks() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }

    const std::string& s_;
    GiNaC::parser& names_;
    size_t pos_ = 0;
    int depth_ = 0;
};

std::string count(double n) {
    char text[40];
    // A saturated value is just a lower limit, so it is printed as "more than".
    std::snprintf(text, sizeof text, n >= saturation ? "more than %.0f" : "%.0f",
                  std::min(n, saturation));
    return text;
}

std::string too_costly(const Size& s) {
    const std::string reach = s.denominator == 1 ? count(s.numerator) + " terms,"
                                                 : count(s.numerator) + " terms over " +
                                                       count(s.denominator) + ", a product";
    return "its expansion could reach " + reach + " beyond the bound of " +
           count(max_expansion_cost) + ": too costly to normalise";
}

} // namespace

bool parse(const std::string& text, GiNaC::parser& names, GiNaC::ex& value,
           std::string& reason) {
    try {
        const GiNaC::ex v = Reader(text, names).read();
        // The costliest part is tested instead of the whole, because a basis under a root must be
        // normalised too, though the whole counts it as one term.
        const Size costliest = costliest_part(v);
        if (costliest.cost() > max_expansion_cost) {
            reason = too_costly(costliest);
            return false;
        }
        value = v;
        return true;
    } catch (const refused& r) {
        reason = r.reason;
    } catch (...) {
        // Exceptions that GiNaC throws while the expression is built, such as a division by zero,
        // end here.
        reason = problems::current_reason();
    }
    return false;
}

bool read_file(const std::string& path, GiNaC::parser& names, GiNaC::ex& value,
               std::string& reason) {
    std::string text;
    if (!file_io::read_small_file(path, max_file_bytes, text, reason))
        return false;
    if (text.empty()) {
        reason = "empty file";
        return false;
    }
    const size_t end = text.find('\n');
    // A line end is required as the sign of a complete line: "x" without one is refused, "x\n" is
    // read as x. Whatever follows the first line is ignored.
    if (end == std::string::npos) {
        reason = "no line end: the file is cut short";
        return false;
    }
    text.erase(end);
    // A line of blanks passes this test and is refused in primary() as an unexpected end of text.
    if (text.empty()) {
        reason = "empty first line";
        return false;
    }
    return parse(text, names, value, reason);
}

} // namespace coefficient_text
