// BASE: log line, elapsed time, string replacement, file markers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "store/base.h"
#include "store/log_line.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, just like an empty file, so callers check the
// number of lines before they index into it.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);)
        lines.push_back(l);
    return lines;
}

// The name carries the id of the calling process, so it finds a log written by this same process,
// not one written by a forked child.
std::string log_path(const std::string& dir) {
    return dir + "/log_" + std::to_string(getpid());
}

// "[  elapsed s] [mem:  n uB peak:  n uB] " then the message.
const std::regex
    log_line(R"(\[ {0,12}\d+\.\ds\] \[mem: {0,6}\d+ [ kM]B peak: {0,6}\d+ [ kM]B\] (.*))");

// Skips the opening bracket and reads the 13 columns of the number; std::stod passes over the
// leading blanks. With the closing "s] " this makes the 17 characters that the Timestamp test
// expects.
double elapsed_of(const std::string& line) {
    return std::stod(line.substr(1, 13));
}

TEST(FormatString, GrowsToAnyLength) {
    const std::string long_name(5000, 'q');
    EXPECT_EQ(format_string("%s/log_%d", long_name.c_str(), 7), long_name + "/log_7");
    EXPECT_EQ(format_string("%s", ""), "");
}

// The larger unit starts just above 1024 of the smaller one: 1024 bytes stay bytes, 1025 become 1
// kB. The division truncates, so 2047 bytes also show as 1 kB.
TEST(MemoryFigure, UnitsAtTheBoundaries) {
    const struct {
        int64_t bytes;
        long number;
        char unit;
    } cases[] = {{1024, 1024, ' '}, {1025, 1, 'k'},        {1048576, 1024, 'k'},
                 {1048577, 1, 'M'}, {5 * 1048576, 5, 'M'}, {2047, 1, 'k'}};
    for (const auto& c : cases) {
        const MemoryFigure f = memory_figure(c.bytes);
        EXPECT_EQ(f.number, c.number) << c.bytes;
        EXPECT_EQ(f.unit, c.unit) << c.bytes;
    }
    // The figures are padded to seven columns. A peak below the current size is printed as given,
    // since the formatting does not compare the two.
    EXPECT_EQ(memory_part(true, 5 * 1048576, 1048577), "[mem:      5 MB peak:      1 MB] ");
    EXPECT_EQ(memory_part(false, 0, 2048), "[mem:      0  B peak:      2 kB] ");
}

TEST(Timestamp, ShowsSecondsSinceTheStartSecond) {
    char buf[BASE::timestamp_size];
    const long now = long(time(nullptr));
    // time() drops the fraction of the second, so a start two seconds back may already show nearly
    // 3.0. The upper limit of 3.1 leaves room for rounding and a short delay.
    BASE::timestamp(buf, now - 2);
    const std::string text(buf);
    // Must stop the test on failure: with fewer than three characters the subtraction below would
    // wrap around and substr would throw.
    ASSERT_EQ(text.size(), 17u);
    EXPECT_EQ(text.substr(text.size() - 3), "s] ");
    const double shown = elapsed_of(text);
    EXPECT_GE(shown, 2.0);
    EXPECT_LT(shown, 3.1);
}

TEST(Log, WritesFileAndStandardOutput) {
    TempDir tmp;
    BASE base;
    // The starting values against which the checks after logging are made: by then both the start
    // time and the peak must have been set.
    EXPECT_TRUE(base.report_memory);
    EXPECT_EQ(base.peak_memory, 0);
    EXPECT_EQ(base.start_time, 0);
    const std::string dir = tmp.path + "/run";
    ASSERT_TRUE(base.set_out_dir(dir));

    testing::internal::CaptureStdout();
    // The percent sign arrives through an argument and must come out unchanged, so the finished
    // message may not be used as a format again.
    base.log("step %d: %s", 1, "100% done");
    base.log("second");
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_NE(base.start_time, 0);
    EXPECT_GT(base.peak_memory, 0);
    const auto lines = lines_of(log_path(dir));
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, log_line)) << lines[0];
    EXPECT_EQ(m[1], "step 1: 100% done");
    ASSERT_TRUE(std::regex_match(lines[1], m, log_line)) << lines[1];
    EXPECT_EQ(m[1], "second");
    const double first = elapsed_of(lines[0]);
    EXPECT_GE(first, 0.0);
    // Time counts from the start of a whole second, so even the first line can show up to 1.0.
    EXPECT_LE(first, 1.0);
    EXPECT_EQ(out, lines[0] + "\n" + lines[1] + "\n");
}

TEST(Log, PeakKeepsTheLargestSize) {
    TempDir tmp;
    BASE base;
    base.set_out_dir(tmp.path);
    // 3 * 2^40 bytes is far more than this process occupies, so logging must not lower it. Shown
    // in MB it is 3 * 2^20 = 3145728, which fills all seven columns and leaves no blank after
    // "peak:".
    base.peak_memory = int64_t(3) << 40;
    testing::internal::CaptureStdout();
    base.log("x");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(base.peak_memory, int64_t(3) << 40);
    EXPECT_NE(out.find("peak:3145728 MB] x"), std::string::npos) << out;
}

TEST(Log, LineReachesStandardOutputWithoutLogFile) {
    TempDir tmp;
    // A regular file stands where a parent directory is needed, so plain/sub cannot be created and
    // no log file can be opened in it.
    std::ofstream(tmp.path + "/plain") << "not a directory";
    BASE base;
    base.set_out_dir(tmp.path + "/plain/sub");
    testing::internal::CaptureStdout();
    base.log("still here");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] still here\n"), std::string::npos) << out;
}

// A program killed right after a log line has still shown it: the line is
// flushed, even when standard output is a fully buffered file.
TEST(Log, LineIsFlushedAtOnce) {
    TempDir tmp;
    const std::string out = tmp.path + "/stdout";
    std::fflush(stdout); // nothing of ours duplicated into the child's buffer
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit code 2 lets the parent tell a failed redirection from a missing line.
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            _exit(2);
        // Static, because stdout keeps using the buffer after setvbuf returns. At 65536 bytes it
        // is far larger than the line, which therefore reaches the file only through an explicit
        // flush.
        static char buffer[1 << 16];
        setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
        BASE base;
        base.set_out_dir(tmp.path + "/run");
        base.log("before the end");
        // Also skips the destructors, so the child does not run the cleanup of tmp while the
        // parent still needs the directory.
        _exit(0); // no flushing at exit
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string shown = read_file(out);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), '\n');
    const std::string line = shown.substr(0, shown.size() - 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, log_line)) << shown;
    EXPECT_EQ(m[1], "before the end");
}

TEST(SetOutDir, RefusesANameThatDoesNotFit) {
    BASE base;
    ASSERT_TRUE(base.set_out_dir("default"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(base.set_out_dir(std::string(1024, 'd')));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("set_out_dir"), std::string::npos);
    EXPECT_STREQ(base.out_dir, "default");
    // 1023 characters plus the terminating null are the longest name accepted; 1024 were refused
    // above and left "default" in place.
    EXPECT_TRUE(base.set_out_dir(std::string(1023, 'd')));
    EXPECT_EQ(std::string(base.out_dir), std::string(1023, 'd'));
}

// The search goes on behind the inserted text: "a" to "aa" ends after one replacement instead of
// matching its own output. An empty search string changes nothing.
TEST(ReplaceString, EveryOccurrenceOnce) {
    const struct {
        const char *subject, *search, *replace, *expected;
    } cases[] = {{"fufu", "fu", "u", "uu"},
                 {"a", "a", "aa", "aa"},
                 {"rho(t,x,y,z)", "(t,x,y,z)", "", "rho"},
                 {"abc", "zz", "y", "abc"},
                 {"abc", "", "y", "abc"}};
    for (const auto& c : cases)
        EXPECT_EQ(BASE::ReplaceString(c.subject, c.search, c.replace), c.expected)
            << c.subject << " / " << c.search;
}

TEST(Marks, CreateTestAndClaim) {
    TempDir tmp;
    BASE base;
    const std::string name = tmp.path + "/m1";
    EXPECT_FALSE(base.mark_exists("%s/m%d", tmp.path.c_str(), 1));
    base.create_mark("%s/m%d", tmp.path.c_str(), 1);
    EXPECT_TRUE(BASE::file_exists(name));
    EXPECT_TRUE(base.mark_exists("%s/m%d", tmp.path.c_str(), 1));
    EXPECT_EQ(fs::file_size(name), 0u);

    // an existing marker is taken and left alone
    std::ofstream(name) << "keep";
    EXPECT_TRUE(base.mark("%s", name.c_str()));
    EXPECT_EQ(lines_of(name), std::vector<std::string>{"keep"});

    // a new one is claimed and holds the process id
    const std::string fresh = tmp.path + "/m2";
    // False means that the marker was not there and this call has made it; true, as above, means
    // that it already existed.
    EXPECT_FALSE(base.mark("%s", fresh.c_str()));
    EXPECT_EQ(lines_of(fresh), std::vector<std::string>{std::to_string(getpid())});
}

} // namespace
