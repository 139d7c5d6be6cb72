// Compares two trees of result directories, as two runs of the generator left
// them: every result directory, equation directory and coefficient file must
// be present in both, and each pair of coefficients must differ by something
// that normalises to 0 (the printed term order changes between runs, so the
// text is not compared). Checks that a speed-up keeps every result.
//   compare_runs old_root new_root
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <ginac/ginac.h>

namespace fs = std::filesystem;

namespace {

std::set<std::string> entries(const fs::path& dir, bool (*keep)(const fs::directory_entry&)) {
    std::set<std::string> names;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (keep(e))
                names.insert(e.path().filename().string());
    return names;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

struct Comparison {
    Comparison(fs::path a, fs::path b) : old_root(std::move(a)), new_root(std::move(b)) {}

    fs::path old_root, new_root;
    // One parser for everything: a name is the same symbol in every file.
    GiNaC::parser reader;
    int compared = 0, differences = 0;

    void report(const std::string& what) {
        std::printf("%s\n", what.c_str());
        ++differences;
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

    GiNaC::ex read(const fs::path& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return reader(line);
    }

    void equation(const fs::path& rel) {
        for (const std::string& f :
             matched(rel, [](const fs::directory_entry& e) { return e.is_regular_file(); })) {
            ++compared;
            if (!(read(old_root / rel / f) - read(new_root / rel / f)).normal().is_zero())
                report((rel / f).string() + ": coefficients differ");
        }
    }

    void run() {
        auto result_dir = [](const fs::directory_entry& e) {
            return e.is_directory() && starts_with(e.path().filename().string(), "output_");
        };
        auto sub_dir = [](const fs::directory_entry& e) {
            return e.is_directory() && !starts_with(e.path().filename().string(), "log_");
        };
        for (const std::string& r : matched("", result_dir))
            for (const std::string& d : matched(r, sub_dir)) {
                if (starts_with(d, "pde_"))
                    equation(fs::path(r) / d);
                else // fragments: only their names, the text follows the term order
                    matched(fs::path(r) / d,
                            [](const fs::directory_entry& e) { return e.is_regular_file(); });
            }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "compare_runs: usage: compare_runs old_root new_root\n");
        return 2;
    }
    Comparison c(argv[1], argv[2]);
    c.run();
    std::printf("%d coefficients compared, %d differences\n", c.compared, c.differences);
    return c.differences == 0 ? 0 : 1;
}
