#include "tools/quenby_report.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/base.h"
#include "store/file_io.h"
#include "store/tpde.h"
#include "tools/lbm_local.h"
#include "tools/tool_main.h"

// Equation numbers looked for, whatever the truncation order.
static constexpr int equation_count = 4;

void quenby(char const* dir, int order, int mfco) {
    LBM_local context;
    symbol_table table = quenby_symbol_table(context);
    std::string reason;
    switch (file_io::directory(dir, reason)) {
    case file_io::Entry::absent:
        throw std::runtime_error(format_string("result directory %s not found", dir));
    case file_io::Entry::unusable:
        throw std::runtime_error(format_string("%s: %s", dir, reason.c_str()));
    case file_io::Entry::present:
        break;
    }

    std::vector<std::string> failures;
    int err = 0;
    int equations = 0;
    for (int i = 0; i < equation_count; ++i) {
        const std::string path = format_string("%s/pde_%02d", dir, i);
        const std::string fragment = format_string("%s/spatial_EPDE/pde_%02d.tex", dir, i);
        bool written = false;
        // Only an equation that does not exist at all is passed over; one
        // that exists in any form and cannot be read is an error.
        if (file_io::entry(path, err) != file_io::Entry::absent) {
            ++equations;
            std::cout << "working on " << path << "\n";
            std::vector<GiNaC::ex> fields = context.fields();
            TPDE pde;
            pde.allocate(fields, order, mfco, context.t, context.x, context.y, context.z);
            // Each file that failed has been named already, with its reason.
            if (!pde.load(path.c_str(), table))
                failures.push_back(
                    format_string("could not read %s: no fragment written for it", path.c_str()));
            else
                written = pde.save_tex2(dir, "spatial_EPDE", "pde_%02d", i);
        }
        // No fragment of an earlier run stands for an equation not written now.
        if (!written)
            file_io::remove_file(fragment);
    }
    if (equations == 0)
        failures.push_back(format_string("%s holds no equation (looked for pde_00 to pde_%02d)",
                                         dir, equation_count - 1));
    if (!failures.empty())
        throw report_failure(failures);
}
