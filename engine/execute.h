// execute: one derivation of the generator, from the engine's construction to
// its written result directory.
#pragma once

#include <string>

#include <unistd.h>

#include "engine/core.h"
#include "store/file_io.h"
#include "store/problems.h"

// The lattice word of a scheme in result directory names and the start line.
template <class Scheme> struct lattice_word;
template <> struct lattice_word<D1Q3_SRT<D1Q3_M1>> { static constexpr const char* value = "d1q3"; };
template <> struct lattice_word<D2Q5_SRT<D2Q5_M1>> { static constexpr const char* value = "d2q5"; };
template <> struct lattice_word<D2Q9_SRT<D2Q9_M1>> { static constexpr const char* value = "d2q9"; };

// Every pde_type but 0 (Navier-Stokes) counts as advection-diffusion.
inline std::string result_dir_name(int pde_type, const char* lattice, int order, int mfco,
                                   bool do_subs) {
    return format_string("output_%s_%s_%s_%s_%d_%d%s", pde_type != 0 ? "ade" : "nse", lattice,
                         "srt", "M1", order, mfco, do_subs ? "_symbolic" : "");
}

// Runs one derivation into the result directory of its settings, relative to
// the current working directory. A result directory that cannot be made is
// reported and the derivation is not run: nothing of it could be kept. Every
// problem met while it runs (a file that could not be written) is also
// written into the run's log, so that a log ending in "Finished" never hides
// a failed output.
template <class Scheme> void execute(int pde_type, int order, int mfco, bool do_subs) {
    const char* lattice = lattice_word<Scheme>::value;
    CORE<Scheme> core;
    core.do_subs = do_subs;
    core.order = order;
    core.mfco = mfco;
    core.lbm.pde_type = pde_type;
    if (!core.set_out_dir(result_dir_name(pde_type, lattice, order, mfco, do_subs)) ||
        !file_io::make_directory(core.out_dir))
        return;
    const problems::SinkGuard into_log(
        [&core](const std::string& line) { core.log_to_file(line); });
    const int pid = int(getpid());
    core.log("VARNO: d=%d q=%d order=%d mfco=%d model=%s_%s M=%s pde_type=%s do_subs=%s pid=%d",
             core.d, core.Q, order, mfco, lattice, "srt", "M1", pde_type != 0 ? "ADE" : "NSE",
             do_subs ? "yes" : "no", pid);
    core.verbose = 1;
    core.compute_all();
    core.log("Finished");
}
