#include "tools/quenby_report.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/base.h"
#include "store/tpde.h"
#include "tools/lbm_local.h"
#include "tools/tool_main.h"

// Equation numbers looked for, whatever the truncation order.
static constexpr int equation_count = 4;

void quenby(char const* dir, int order, int mfco) {
    LBM_local context;
    symbol_table table = quenby_symbol_table(context);
    if (!BASE::file_exists(dir))
        throw std::runtime_error(format_string("result directory %s not found", dir));

    std::vector<std::string> problems;
    for (int i = 0; i < equation_count; ++i) {
        const std::string path = format_string("%s/pde_%02d", dir, i);
        if (!BASE::file_exists(path))
            continue;
        std::cout << "working on " << path << "\n";
        std::vector<GiNaC::ex> fields = context.fields();
        TPDE pde;
        pde.allocate(fields, order, mfco, context.t, context.x, context.y, context.z);
        if (!pde.load(path.c_str(), table)) {
            problems.push_back(
                format_string("could not read %s: no fragment written for it", path.c_str()));
            continue;
        }
        // The writer reports nothing: an old fragment is removed first, so a
        // fragment that could not be written is seen as missing.
        const std::string fragment = format_string("%s/spatial_EPDE/pde_%02d.tex", dir, i);
        ::unlink(fragment.c_str());
        pde.save_tex2(dir, "spatial_EPDE", "pde_%02d", i);
        if (!BASE::file_exists(fragment))
            problems.push_back(format_string("could not write %s", fragment.c_str()));
    }
    if (!problems.empty())
        throw report_failure(problems);
}
