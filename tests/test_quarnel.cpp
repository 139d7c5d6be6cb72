// The generator as a program: its exit status when its results cannot be kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"

namespace fs = std::filesystem;

// Every run is tried, each one that cannot make its result directory is
// named with the reason, and the invocation fails.
TEST(QuarnelProgram, ResultsThatCannotBeKeptFailTheRun) {
    TempDir tmp;
    const char* const runs[] = {"output_ade_d1q3_srt_M1_4_4", "output_nse_d1q3_srt_M1_4_4",
                                "output_ade_d2q5_srt_M1_4_4", "output_nse_d2q9_srt_M1_4_4"};
    std::string expected;
    for (const char* run : runs) {
        std::ofstream(tmp.path + "/" + run) << "a file where the result belongs\n";
        expected += std::string("quarnel: ") + run + ": Not a directory\n";
    }
    const std::string cmd = "cd '" + tmp.path + "' && '" QUARNEL_PROGRAM "' >out 2>err";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(read_file(tmp.path + "/err"), expected);
    for (const char* run : runs)
        EXPECT_TRUE(fs::is_regular_file(tmp.path + "/" + run)) << run;
}
