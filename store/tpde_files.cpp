// Coefficient files, substitution lists, the plain listing and the raw file.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "store/tpde.h"

namespace {

void make_dir(const std::string& path) {
    mkdir(path.c_str(), 0777);
}

bool path_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Writes text into path, replacing what was there; a file that cannot be
// opened is skipped without a word.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::out | std::ios::trunc);
    if (f)
        f << text;
}

// First line of a coefficient file, without its line end. False when the file
// cannot be opened or read; the system's reason then goes to standard error,
// without a line end so that the next message continues the line.
bool read_first_line(const std::string& path, std::string& line) {
    line.clear();
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        std::cerr << "Error: " << std::strerror(errno);
        return false;
    }
    char* buf = nullptr;
    size_t cap = 0;
    errno = 0;
    const ssize_t got = getline(&buf, &cap, f);
    const bool failed = got < 0 && std::ferror(f);
    const int err = errno;
    if (got > 0) {
        line.assign(buf, size_t(got));
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
    }
    std::free(buf);
    std::fclose(f);
    if (failed) {
        std::cerr << "Error: " << std::strerror(err);
        return false;
    }
    return true;
}

GiNaC::ex parse_line(const std::string& line, GiNaC::parser& reader) {
    if (line.empty())
        return 0;
    return reader(line);
}

// "Error: path: message"; GiNaC's message carries a line end of its own,
// which gives way to ours.
void report_rejected(const std::string& path, const std::exception& e) {
    std::string msg = e.what();
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r'))
        msg.pop_back();
    std::cerr << "Error: " << path << ": " << msg << "\n";
}

} // namespace

// --- BASE ------------------------------------------------------------------

GiNaC::ex BASE::load_ex(const std::string& path, GiNaC::parser& reader) {
    std::string line;
    read_first_line(path, line);
    return parse_line(line, reader);
}

void BASE::dump_lst(const char* dir, const char* sub, const char* name, int n, GiNaC::lst& list,
                    bool /*flag*/) {
    make_dir(dir);
    make_dir(format_string("%s/%s", dir, sub));
    std::string text;
    for (const GiNaC::ex& e : list)
        text += plain_text(e) + "\n";
    write_file(format_string("%s/%s/%s_%d", dir, sub, name, n), text);
    list.remove_all();
}

void BASE::dump_lst(const char* dir, const char* name, int n, GiNaC::lst& list, bool /*flag*/) {
    make_dir(dir);
    std::string text;
    for (const GiNaC::ex& e : list)
        text += plain_text(e) + "\n";
    write_file(format_string("%s/%s_%d", dir, name, n), text);
    list.remove_all();
}

// --- file names ---------------------------------------------------------------

namespace {

// "t" by the t order, then "x", "y", "z" by theirs.
std::string derivative_code(const Derivative& d) {
    return std::string(size_t(d.t), 't') + std::string(size_t(d.x), 'x') +
           std::string(size_t(d.y), 'y') + std::string(size_t(d.z), 'z');
}

std::string derivative_label(const TPDE& p, const Derivative& d) {
    return plain_text(p.fields[size_t(d.q)]) + "_" + derivative_code(d);
}

std::string linear_file(const TPDE& p, const std::string& dir, const Derivative& d) {
    return dir + "/coef_" + derivative_label(p, d);
}

// d1 is the derivative with the smaller flat index.
std::string product_file(const TPDE& p, const std::string& dir, const Derivative& d1,
                         const Derivative& d2) {
    return dir + "/coef_" + derivative_label(p, d1) + "__X__" + derivative_label(p, d2);
}

std::string coefficient_text(const GiNaC::ex& c) {
    return TPDE::replaceStringForExport(plain_text(c)) + "\n";
}

} // namespace

// --- TPDE --------------------------------------------------------------------

std::string TPDE::replaceStringForExport(std::string text) {
    text = ReplaceString(text, "(t,x,y,z)", "");
    text = ReplaceString(text, "(t,\\x,\\y,\\z)", "");
    text = ReplaceString(text, "fu", "u");
    text = ReplaceString(text, "fv", "v");
    text = ReplaceString(text, "fw", "w");
    text = ReplaceString(text, "frho", "rho");
    return text;
}

void TPDE::save(char const* dir, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    const std::string eq_dir = format_string("%s/%s", dir, name.c_str());
    make_dir(dir);
    make_dir(eq_dir);

    if (!abs_term.is_zero())
        write_file(eq_dir + "/coef_1", coefficient_text(abs_term));
    const GiNaC::ex* lin = linear[buf()];
    for_each_derivative([&](const Derivative& d) {
        if (!lin[d.i].is_zero())
            write_file(linear_file(*this, eq_dir, d), coefficient_text(lin[d.i]));
    });
    // Every stored product, whatever mfco says.
    for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        const GiNaC::ex c = product_value(d1, d2);
        if (!c.is_zero())
            write_file(product_file(*this, eq_dir, d1, d2), coefficient_text(c));
    });
}

bool TPDE::load(char const* dir, std::map<std::string, GiNaC::ex>& table) {
    const std::string eq_dir(dir);
    if (!path_exists(eq_dir)) {
        std::cerr << eq_dir << " not found" << std::endl;
        return false;
    }
    // One parser for the whole directory: an unknown name is one symbol in
    // every file of this call.
    GiNaC::parser reader(table, false, GiNaC::get_default_reader());
    bool all_read = true;

    // Reads one file; on failure the coefficient keeps its value (an
    // unreadable file reads as 0, a line the parser rejects changes nothing).
    auto read = [&](const std::string& path, auto&& assign) {
        std::string line;
        if (!read_first_line(path, line)) {
            all_read = false;
            assign(GiNaC::ex(0));
            return;
        }
        try {
            assign(parse_line(line, reader));
        } catch (const std::invalid_argument& e) { // GiNaC::parse_error among them
            report_rejected(path, e);
            all_read = false;
        } catch (const std::domain_error& e) { // a value GiNaC cannot form, e.g. 1/0
            report_rejected(path, e);
            all_read = false;
        }
    };

    const std::string abs_path = eq_dir + "/coef_1";
    if (path_exists(abs_path))
        read(abs_path, [&](const GiNaC::ex& v) { abs_term = v; });
    GiNaC::ex* lin = linear[buf()];
    for_each_derivative([&](const Derivative& d) {
        const std::string path = linear_file(*this, eq_dir, d);
        if (path_exists(path))
            read(path, [&](const GiNaC::ex& v) { lin[d.i] = v; });
    });
    for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        if (d1.n + d2.n > mfco)
            return;
        const std::string path = product_file(*this, eq_dir, d1, d2);
        if (path_exists(path))
            read(path, [&](const GiNaC::ex& v) {
                data_w(d1.q, d1.t, d1.x, d1.y, d1.z, d2.q, d2.t, d2.x, d2.y, d2.z) = v;
            });
    });
    return all_read;
}

namespace {

// The listing before the export replacements.
std::string listing_text(const TPDE& p) {
    std::ostringstream os;
    os << GiNaC::dflt;
    if (!p.abs_term.is_zero())
        os << "1\n...." << p.abs_term << "\n";
    const GiNaC::ex* lin = p.linear[p.buf()];
    p.for_each_derivative([&](const Derivative& d) {
        if (!lin[d.i].is_zero())
            os << p.derivatives[d.i] << "\n...." << lin[d.i] << "\n";
    });
    p.for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        const GiNaC::ex c = p.product_value(d1, d2);
        if (!c.is_zero())
            os << p.derivatives[d1.i] << "  *  " << p.derivatives[d2.i] << "\n...." << c << "\n";
    });
    return TPDE::replaceStringForExport(os.str());
}

} // namespace

void TPDE::print(std::ostringstream& os) {
    os << listing_text(*this) << "\n";
}

void TPDE::print() {
    std::cout << listing_text(*this);
}

void TPDE::save_raw(char const* dir, char const* sub, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    make_dir(dir);
    make_dir(format_string("%s/%s", dir, sub));
    std::ostringstream os;
    os << GiNaC::dflt << raw() << "\n\n";
    print(os);
    write_file(format_string("%s/%s/%s_raw", dir, sub, name.c_str()), os.str());
}
