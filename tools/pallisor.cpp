// pallisor PREFIX SUFFIX: the equations of PREFIX_<model>_SUFFIX compared
// over the collision models, in compare_PREFIX_SUFFIX_4_2.
#include <iostream>

#include "tools/pallisor_report.h"
#include "tools/tool_main.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "directory prefix and suffix are missing\n";
        return 2;
    }
    return run_timed("pallisor", [&] { pallisor(argv[1], argv[2], 4, 2, true); });
}
