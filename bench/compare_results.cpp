// Compares the equation directories of two result directories coefficient by
// coefficient, mathematically (the printed term order differs from run to
// run): the same coefficient files must exist in both, and each pair of
// coefficients must have a difference that normalises to 0. Used to check
// that a speed-up keeps every result.
//   compare_results old_result_dir new_result_dir
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <ginac/ginac.h>

namespace fs = std::filesystem;

namespace {

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
    return names;
}

std::string first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "compare_results: usage: compare_results old_dir new_dir\n");
        return 2;
    }
    const fs::path a = argv[1], b = argv[2];
    // One parser for both sides: a name stands for the same symbol in every file.
    GiNaC::symtab table;
    GiNaC::parser reader(table);
    int differences = 0, compared = 0;
    for (const std::string& eq : names_in(a)) {
        if (eq.rfind("pde_", 0) != 0 || !fs::is_directory(a / eq))
            continue;
        const auto files_a = names_in(a / eq), files_b = names_in(b / eq);
        for (const std::string& f : files_a)
            if (!files_b.count(f)) {
                std::printf("%s/%s: only in %s\n", eq.c_str(), f.c_str(), argv[1]);
                ++differences;
            }
        for (const std::string& f : files_b)
            if (!files_a.count(f)) {
                std::printf("%s/%s: only in %s\n", eq.c_str(), f.c_str(), argv[2]);
                ++differences;
            }
        for (const std::string& f : files_a) {
            if (!files_b.count(f))
                continue;
            const GiNaC::ex ca = reader(first_line(a / eq / f));
            const GiNaC::ex cb = reader(first_line(b / eq / f));
            ++compared;
            if (!(ca - cb).normal().is_zero()) {
                std::printf("%s/%s: coefficients differ\n", eq.c_str(), f.c_str());
                ++differences;
            }
        }
    }
    for (const std::string& eq : names_in(b))
        if (eq.rfind("pde_", 0) == 0 && !fs::exists(a / eq)) {
            std::printf("%s: only in %s\n", eq.c_str(), argv[2]);
            ++differences;
        }
    std::printf("%d coefficients compared, %d differences\n", compared, differences);
    return differences == 0 ? 0 : 1;
}
