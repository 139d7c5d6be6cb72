// Coefficient files, substitution lists, the plain listing and the raw file.
#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>
#include <stdexcept>
#include <vector>

#include "store/coefficient_text.h"
#include "store/file_io.h"
#include "store/problems.h"
#include "store/tpde.h"

namespace {

std::string list_text(const GiNaC::lst& list) {
    std::string text;
    for (const GiNaC::ex& e : list)
        text += plain_text(e) + "\n";
    return text;
}

} // namespace

// --- BASE ------------------------------------------------------------------

GiNaC::ex BASE::load_ex(const std::string& path, GiNaC::parser& reader) {
    GiNaC::ex value = 0;
    std::string reason;
    if (!coefficient_text::read_file(path, reader, value, reason)) {
        problems::file(path, reason);
        return 0;
    }
    return value;
}

bool BASE::dump_lst(const char* dir, const char* sub, const char* name, int n, GiNaC::lst& list,
                    bool /*flag*/) {
    const bool ok =
        file_io::make_directory(dir) && file_io::make_directory(format_string("%s/%s", dir, sub)) &&
        file_io::write_whole_file(format_string("%s/%s/%s_%d", dir, sub, name, n), list_text(list));
    list.remove_all();
    return ok;
}

bool BASE::dump_lst(const char* dir, const char* name, int n, GiNaC::lst& list, bool /*flag*/) {
    const bool ok =
        file_io::make_directory(dir) &&
        file_io::write_whole_file(format_string("%s/%s_%d", dir, name, n), list_text(list));
    list.remove_all();
    return ok;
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

std::string linear_file(const TPDE& p, const Derivative& d) {
    return "coef_" + derivative_label(p, d);
}

// d1 is the derivative with the smaller flat index.
std::string product_file(const TPDE& p, const Derivative& d1, const Derivative& d2) {
    return "coef_" + derivative_label(p, d1) + "__X__" + derivative_label(p, d2);
}

std::string exported_text(const GiNaC::ex& c) {
    return TPDE::replaceStringForExport(plain_text(c)) + "\n";
}

// Removes every coefficient file of dir whose name is not in keep. Dot names
// (a writer's files in progress) are not coefficient files.
bool remove_other_coefficient_files(const std::string& dir, const std::set<std::string>& keep) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
        problems::file(dir, errno);
        return false;
    }
    std::vector<std::string> stale;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, 5, "coef_") == 0 && !keep.count(name))
            stale.push_back(name);
    }
    closedir(d);
    bool ok = true;
    for (const std::string& name : stale)
        ok = file_io::remove_file(dir + "/" + name) && ok;
    return ok;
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

bool TPDE::save(char const* dir, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    const std::string eq_dir = format_string("%s/%s", dir, name.c_str());
    if (!file_io::make_directory(dir) || !file_io::make_directory(eq_dir))
        return false;

    bool ok = true;
    std::set<std::string> written;
    auto write = [&](const std::string& file, const GiNaC::ex& c) {
        written.insert(file);
        ok = file_io::write_whole_file(eq_dir + "/" + file, exported_text(c)) && ok;
    };
    if (!abs_term.is_zero())
        write("coef_1", abs_term);
    const GiNaC::ex* lin = linear[buf()];
    for_each_derivative([&](const Derivative& d) {
        if (!lin[d.i].is_zero())
            write(linear_file(*this, d), lin[d.i]);
    });
    // Every stored product, whatever mfco says.
    for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        const GiNaC::ex c = product_value(d1, d2);
        if (!c.is_zero())
            write(product_file(*this, d1, d2), c);
    });
    // The directory holds this store's coefficients only: a file of an
    // earlier result that this one lacks would be read as part of it.
    return remove_other_coefficient_files(eq_dir, written) && ok;
}

bool TPDE::load(char const* dir, std::map<std::string, GiNaC::ex>& table) {
    const std::string eq_dir(dir);
    std::string reason;
    switch (file_io::directory(eq_dir, reason)) {
    case file_io::Entry::absent:
        std::cerr << eq_dir << " not found" << std::endl;
        problems::count();
        return false;
    case file_io::Entry::unusable:
        problems::file(eq_dir, reason);
        return false;
    case file_io::Entry::present:
        break;
    }
    // One parser for the whole directory: an unknown name is one symbol in
    // every file of this call. Only its names are used; the text itself is
    // read by coefficient_text, which calls no function GiNaC knows.
    GiNaC::parser reader(table, false, GiNaC::get_default_reader());
    bool all_read = true;
    bool searchable = true;

    // Only a name that does not exist means 0; whatever exists and cannot be
    // read is an error, and that coefficient keeps its value. True when a
    // value was read.
    auto read = [&](const std::string& file, GiNaC::ex& value) {
        if (!searchable)
            return false;
        const std::string path = eq_dir + "/" + file;
        int why = 0;
        std::string reason;
        switch (file_io::entry(path, why)) {
        case file_io::Entry::absent:
            return false;
        case file_io::Entry::unusable:
            // A name that cannot even be looked up fails by its directory
            // (no search permission, a path too long): every other name
            // would fail alike, so the directory is named once.
            problems::file(eq_dir, std::strerror(why));
            searchable = all_read = false;
            return false;
        case file_io::Entry::present:
            if (coefficient_text::read_file(path, reader, value, reason))
                return true;
            problems::file(path, reason);
            all_read = false;
            return false;
        }
        return false;
    };

    GiNaC::ex value;
    if (read("coef_1", value))
        abs_term = value;
    GiNaC::ex* lin = linear[buf()];
    for_each_derivative([&](const Derivative& d) {
        if (read(linear_file(*this, d), value))
            lin[d.i] = value;
    });
    for_each_pair([&](const Derivative& d1, const Derivative& d2) {
        if (d1.n + d2.n <= mfco && read(product_file(*this, d1, d2), value))
            data_w(d1.q, d1.t, d1.x, d1.y, d1.z, d2.q, d2.t, d2.x, d2.y, d2.z) = value;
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

bool TPDE::save_raw(char const* dir, char const* sub, char const* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    if (!file_io::make_directory(dir) || !file_io::make_directory(format_string("%s/%s", dir, sub)))
        return false;
    std::ostringstream os;
    os << GiNaC::dflt << raw() << "\n\n";
    print(os);
    return file_io::write_whole_file(format_string("%s/%s/%s_raw", dir, sub, name.c_str()),
                                     os.str());
}
