// quenby DIR: the equation fragments of one result directory, in
// DIR/spatial_EPDE.
#include <iostream>

#include "tools/quenby_report.h"
#include "tools/tool_main.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "directory name is missing\n";
        return 2;
    }
    return run_timed("quenby", [&] { quenby(argv[1], 4, 2); });
}
