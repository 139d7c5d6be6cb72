#include "store/coefficient_text.h"

#include <cctype>
#include <vector>

namespace coefficient_text {

namespace {

bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

class Scanner {
  public:
    explicit Scanner(const std::string& text) : s_(text) {}

    bool run(std::string& reason) {
        // groups_[k]: the largest effective exponent of an item at depth k.
        groups_.assign(1, 1);
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '(' || c == '[' || c == '{') {
                ++pos_;
                if (int(groups_.size()) > max_nesting) {
                    reason = "parentheses nested deeper than " + std::to_string(max_nesting);
                    return false;
                }
                groups_.push_back(1);
            } else if (c == ')' || c == ']' || c == '}') {
                ++pos_;
                long inside = 1;
                if (groups_.size() > 1) { // an unbalanced one is the parser's to refuse
                    inside = groups_.back();
                    groups_.pop_back();
                }
                if (!item(inside, reason))
                    return false;
            } else if (is_name_start(c)) {
                while (pos_ < s_.size() && is_name_char(s_[pos_]))
                    ++pos_;
                if (!item(1, reason))
                    return false;
            } else if (is_digit(c) || c == '.') {
                if (!number(reason) || !item(1, reason))
                    return false;
            } else {
                ++pos_;
            }
        }
        return true;
    }

  private:
    void skip_blanks() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }

    // A number: digits with an optional point, then an optional decimal exponent.
    bool number(std::string& reason) {
        int digits = 0;
        while (pos_ < s_.size() && (is_digit(s_[pos_]) || s_[pos_] == '.'))
            digits += is_digit(s_[pos_++]) ? 1 : 0;
        if (digits > max_number_digits) {
            reason = "a number of more than " + std::to_string(max_number_digits) + " digits";
            return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            size_t p = pos_ + 1;
            if (p < s_.size() && (s_[p] == '+' || s_[p] == '-'))
                ++p;
            int exp_digits = 0;
            while (p < s_.size() && is_digit(s_[p])) {
                ++p;
                ++exp_digits;
            }
            if (exp_digits > max_decimal_exponent_digits) {
                reason = "a decimal exponent of more than " +
                         std::to_string(max_decimal_exponent_digits) + " digits";
                return false;
            }
            if (exp_digits > 0)
                pos_ = p;
        }
        return true;
    }

    // Digits at pos_ as a value that saturates beyond the bound.
    long digits_value() {
        long v = 0;
        while (pos_ < s_.size() && is_digit(s_[pos_])) {
            if (v <= max_exponent)
                v = 10 * v + (s_[pos_] - '0');
            ++pos_;
        }
        return v;
    }

    // An item of effective exponent inside (1 for a name or number, the
    // largest within for a group), possibly raised to a power.
    bool item(long inside, std::string& reason) {
        skip_blanks();
        if (pos_ >= s_.size() || s_[pos_] != '^') {
            note(inside);
            return true;
        }
        ++pos_;
        skip_blanks();
        const bool paren = pos_ < s_.size() && s_[pos_] == '(';
        if (paren) {
            ++pos_;
            skip_blanks();
        }
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
            ++pos_;
            skip_blanks();
        }
        if (pos_ >= s_.size() || !is_digit(s_[pos_])) {
            reason = "an exponent that is not a whole number";
            return false;
        }
        const long e = digits_value();
        skip_blanks();
        if (paren && pos_ < s_.size() && s_[pos_] == '/') { // a rational exponent p/q
            ++pos_;
            skip_blanks();
            if (pos_ >= s_.size() || !is_digit(s_[pos_])) {
                reason = "an exponent that is not a whole number";
                return false;
            }
            digits_value();
            skip_blanks();
        }
        if (paren) {
            if (pos_ >= s_.size() || s_[pos_] != ')') {
                reason = "an exponent that is not a whole number";
                return false;
            }
            ++pos_;
        } else if (pos_ < s_.size() && s_[pos_] == '.') {
            reason = "an exponent that is not a whole number";
            return false;
        }
        if (e > max_exponent || inside * e > max_exponent) {
            reason = "an exponent beyond " + std::to_string(max_exponent) +
                     (e > max_exponent ? "" : " (powers nested in one another multiply)");
            return false;
        }
        note(inside * (e > 0 ? e : 1));
        return true;
    }

    void note(long effective) {
        if (effective > groups_.back())
            groups_.back() = effective;
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::vector<long> groups_;
};

} // namespace

bool within_bounds(const std::string& text, std::string& reason) {
    if (text.size() > max_file_bytes) {
        reason = "longer than " + std::to_string(max_file_bytes) + " bytes";
        return false;
    }
    return Scanner(text).run(reason);
}

} // namespace coefficient_text
