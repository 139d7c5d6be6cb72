#include "tools/quenby_report.h"

#include <iostream>
#include <string>
#include <vector>

#include "store/base.h"
#include "store/file_io.h"
#include "store/problems.h"
#include "store/tpde.h"
#include "tools/lbm_local.h"
#include "tools/tool_main.h"

// Equation numbers looked for, whatever the truncation order.
static constexpr int equation_count = 4;

namespace {

// Reads equation directory path and writes its fragment as equation i of
// dir. False, with every failure reported, when no fragment was written.
bool write_fragment(const char* dir, int i, const std::string& path, LBM_local& context,
                    symbol_table& table, int order, int mfco,
                    std::vector<std::string>& failures) {
    // Any error of the algebra (a division by zero that shows only once a
    // coefficient is normalised, exhausted memory) stays with this equation.
    try {
        std::vector<GiNaC::ex> fields = context.fields();
        TPDE pde;
        pde.allocate(fields, order, mfco, context.t, context.x, context.y, context.z);
        // Each file that failed has been named already, with its reason.
        if (!pde.load(path.c_str(), table)) {
            failures.push_back(
                format_string("could not read %s: no fragment written for it", path.c_str()));
            return false;
        }
        return pde.save_tex2(dir, "spatial_EPDE", "pde_%02d", i);
    } catch (...) {
        problems::file(path, problems::current_reason() + " (no fragment written for it)");
    }
    return false;
}

} // namespace

void quenby(char const* dir, int order, int mfco) {
    LBM_local context;
    symbol_table table = quenby_symbol_table(context);
    std::string reason;
    switch (file_io::directory(dir, reason)) {
    case file_io::Entry::absent:
        throw report_failure({format_string("result directory %s not found", dir)});
    case file_io::Entry::unusable:
        throw report_failure({format_string("%s: %s", dir, reason.c_str())});
    case file_io::Entry::present:
        break;
    }

    // Only an equation that does not exist at all is passed over; one that
    // exists in any form and cannot be read is an error. A directory that
    // holds none is left as it is.
    // paths[i]: the equation directory of equation i, "" where there is none.
    std::string paths[equation_count];
    int err = 0;
    bool any = false;
    for (int i = 0; i < equation_count; ++i) {
        const std::string path = format_string("%s/pde_%02d", dir, i);
        if (file_io::entry(path, err) != file_io::Entry::absent) {
            paths[i] = path;
            any = true;
        }
    }
    if (!any)
        throw report_failure({format_string(
            "%s holds no equation (looked for pde_00 to pde_%02d)", dir, equation_count - 1)});

    std::vector<std::string> failures;
    for (int i = 0; i < equation_count; ++i) {
        bool written = false;
        if (!paths[i].empty()) {
            std::cout << "working on " << paths[i] << "\n";
            written = write_fragment(dir, i, paths[i], context, table, order, mfco, failures);
        }
        // No fragment of an earlier run stands for an equation not written now.
        if (!written)
            file_io::remove_file(format_string("%s/spatial_EPDE/pde_%02d.tex", dir, i));
    }
    if (!failures.empty())
        throw report_failure(failures);
}
