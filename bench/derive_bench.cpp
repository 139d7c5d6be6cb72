// One derivation of the generator, timed: runs execute for the chosen
// lattice, equation type, order and mfco in a temporary directory and prints
// one line with the wall time and the peak resident memory of the process.
// Exits with 1 when the run reported a problem (a logged error, a failed
// write), as quarnel does.
//   derive_bench d2q9 nse 4 4 [--keep] [--verbose] [--symbolic]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/execute.h"

namespace {

bool run(const std::string& lattice, int pde_type, int order, int mfco, bool symbolic) {
    if (lattice == "d1q3")
        execute<D1Q3_SRT<D1Q3_M1>>(pde_type, order, mfco, symbolic);
    else if (lattice == "d2q5")
        execute<D2Q5_SRT<D2Q5_M1>>(pde_type, order, mfco, symbolic);
    else if (lattice == "d2q9")
        execute<D2Q9_SRT<D2Q9_M1>>(pde_type, order, mfco, symbolic);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "derive_bench: usage: derive_bench d1q3|d2q5|d2q9 ade|nse order "
                             "mfco [--keep] [--verbose] [--symbolic]\n");
        return 2;
    }
    const std::string lattice = argv[1], type = argv[2];
    const int order = std::atoi(argv[3]), mfco = std::atoi(argv[4]);
    bool keep = false, verbose = false, symbolic = false;
    for (int i = 5; i < argc; ++i) {
        keep = keep || std::strcmp(argv[i], "--keep") == 0;
        verbose = verbose || std::strcmp(argv[i], "--verbose") == 0;
        symbolic = symbolic || std::strcmp(argv[i], "--symbolic") == 0;
    }
    if (type != "ade" && type != "nse") {
        std::fprintf(stderr, "derive_bench: unknown equation type %s\n", type.c_str());
        return 2;
    }

    char name[] = "/tmp/derive_bench_XXXXXX";
    const std::string dir = mkdtemp(name);
    const std::string here = std::filesystem::current_path();
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "derive_bench: cannot enter %s\n", dir.c_str());
        return 1;
    }
    // The derivation's own lines would swamp the result line.
    std::fflush(stdout);
    const int saved = dup(1);
    if (!verbose) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }

    const auto start = std::chrono::steady_clock::now();
    const bool known = run(lattice, type == "ade" ? ADE : NSE, order, mfco, symbolic);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    if (chdir(here.c_str()) != 0)
        std::perror("derive_bench: chdir");
    if (!known) {
        std::fprintf(stderr, "derive_bench: unknown lattice %s\n", lattice.c_str());
        std::filesystem::remove_all(dir);
        return 2;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-5s %-4s order %d mfco %d  wall %9.2f s  peak %8.1f MB%s%s\n", lattice.c_str(),
                type.c_str(), order, mfco, seconds, usage.ru_maxrss / 1024.0,
                keep ? "  kept in " : "", keep ? dir.c_str() : "");
    if (!keep)
        std::filesystem::remove_all(dir);
    if (problems::total() > 0) {
        std::fprintf(stderr, "derive_bench: the run reported %ld problem(s)\n", problems::total());
        return 1;
    }
    return 0;
}
