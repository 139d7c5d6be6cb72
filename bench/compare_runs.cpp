// Compares two trees of result directories, as two runs of the generator left
// them: every result directory, equation directory and coefficient file must
// be present in both, and each pair of coefficients must differ by something
// that normalises to 0 (the printed term order changes between runs, so the
// text is not compared). Checks that a speed-up keeps every result.
//   compare_runs old_root new_root
// Each difference is one line on standard output; exit 0 without any, 1 with
// some. A root that is no directory, or an entry that cannot be read, is one
// line on standard error and exit 2: the trees were not wholly compared.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <ginac/ginac.h>

#include "store/coefficient_text.h"

namespace fs = std::filesystem;

namespace {

void error(const fs::path& path, const std::string& reason) {
    std::fprintf(stderr, "compare_runs: %s: %s\n", path.c_str(), reason.c_str());
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The kinds of entry compared. An entry whose kind cannot be told (a dangling
// or looping link) is none of them: it counts as absent from its tree.
bool is_file(const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_regular_file(ec);
}

bool is_result_dir(const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_directory(ec) && starts_with(e.path().filename().string(), "output_");
}

bool is_sub_dir(const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_directory(ec) && !starts_with(e.path().filename().string(), "log_");
}

struct Comparison {
    Comparison(fs::path a, fs::path b) : old_root(std::move(a)), new_root(std::move(b)) {}

    fs::path old_root, new_root;
    // One parser for everything: a name is the same symbol in every file.
    GiNaC::parser reader;
    int compared = 0, differences = 0, errors = 0;

    void report(const std::string& what) {
        std::printf("%s\n", what.c_str());
        ++differences;
    }

    void fail(const fs::path& path, const std::string& reason) {
        error(path, reason);
        ++errors;
    }

    // The names in dir that keep accepts; a directory absent from one tree
    // has been reported already and lists nothing.
    std::set<std::string> entries(const fs::path& dir, bool (*keep)(const fs::directory_entry&)) {
        std::set<std::string> names;
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            return names;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (keep(*it))
                names.insert(it->path().filename().string());
        if (ec)
            fail(dir, ec.message());
        return names;
    }

    // Names in one of the two directories only; returns those in both.
    std::set<std::string> matched(const fs::path& rel, bool (*keep)(const fs::directory_entry&)) {
        const auto a = entries(old_root / rel, keep), b = entries(new_root / rel, keep);
        std::set<std::string> both;
        for (const std::string& n : a)
            if (b.count(n))
                both.insert(n);
            else
                report((rel / n).string() + ": only in " + old_root.string());
        for (const std::string& n : b)
            if (!a.count(n))
                report((rel / n).string() + ": only in " + new_root.string());
        return both;
    }

    bool read(const fs::path& file, GiNaC::ex& value) {
        std::string reason;
        if (coefficient_text::read_file(file.string(), reader, value, reason))
            return true;
        fail(file, reason);
        return false;
    }

    void equation(const fs::path& rel) {
        for (const std::string& f : matched(rel, is_file)) {
            GiNaC::ex a, b;
            const bool read_a = read(old_root / rel / f, a), read_b = read(new_root / rel / f, b);
            if (!read_a || !read_b)
                continue;
            ++compared;
            if (!(a - b).normal().is_zero())
                report((rel / f).string() + ": coefficients differ");
        }
    }

    void run() {
        for (const std::string& r : matched("", is_result_dir))
            for (const std::string& d : matched(r, is_sub_dir)) {
                if (starts_with(d, "pde_"))
                    equation(fs::path(r) / d);
                else // fragments: only their names, the text follows the term order
                    matched(fs::path(r) / d, is_file);
            }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "compare_runs: usage: compare_runs old_root new_root\n");
        return 2;
    }
    // A mistyped root would read as an empty tree, everything "only in" the other.
    bool roots = true;
    for (const char* root : {argv[1], argv[2]}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            error(root, ec ? ec.message() : std::strerror(ENOTDIR));
            roots = false;
        }
    }
    if (!roots)
        return 2;
    Comparison c(argv[1], argv[2]);
    c.run();
    std::printf("%d coefficients compared, %d differences\n", c.compared, c.differences);
    return c.errors > 0 ? 2 : c.differences > 0 ? 1 : 0;
}
