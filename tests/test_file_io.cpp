// Checked directory creation, whole-file writes, appends and bounded reads.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

#include <ginac/ginac.h>

#include "store/file_io.h"
#include "store/problems.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Returning the whole set lets a test compare the complete directory content, so a forgotten
// temporary file fails it. The set also makes the unspecified order of directory_iterator
// irrelevant.
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

TEST(WholeFile, ReplacesTheFileKeepingItsMode) {
    TempDir tmp;
    const std::string path = tmp.path + "/f";
    ASSERT_TRUE(file_io::write_whole_file(path, "first, longer text\n"));
    // The second text is shorter than the first, so a tail of the old content would show if the
    // file were overwritten in place without being cut.
    ASSERT_TRUE(file_io::write_whole_file(path, "second\n"));
    EXPECT_EQ(read_file(path), "second\n");
    // umask can only be read by setting it, so it is set to 0 and put back at once. A new file is
    // then expected to have 0666 less the mask: with 022 that is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(names_in(tmp.path), std::set<std::string>{"f"});

    // A file the user has restricted stays restricted when it is replaced.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The mode must now come from the file being replaced. Using the mode of a new file again
    // would open a file restricted to 0600 to other users.
    ASSERT_TRUE(file_io::write_whole_file(path, "third\n"));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(path), "third\n");
}

// A write that fails leaves the old file as it was and no temporary file.
TEST(WholeFile, FailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    TempDir tmp;
    const std::string path = tmp.path + "/f";
    ASSERT_TRUE(file_io::write_whole_file(path, "old\n"));
    // The child tries to write 1000 bytes under a limit of 100. The lambda turns success into 0
    // and failure into 1, so status 1 below means that write_whole_file returned false and the
    // child was not killed by a signal.
    const ChildResult r = run_in_child(
        [&] { return file_io::write_whole_file(path, std::string(1000, 'x')) ? 0 : 1; }, 100);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(path), "old\n");
    EXPECT_EQ(names_in(tmp.path), std::set<std::string>{"f"});
    EXPECT_EQ(r.err, "test_file_io: " + path + ": File too large\n");

    // A name taken by a directory, which no rename replaces.
    fs::create_directory(tmp.path + "/d");
    // The message must name the target the caller gave, not a temporary name used on the way, and
    // the set compared below proves that nothing extra was left beside d and f.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file_io::write_whole_file(tmp.path + "/d", "text\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test_file_io: " + tmp.path + "/d: Is a directory\n");
    EXPECT_EQ(names_in(tmp.path), (std::set<std::string>{"d", "f"}));
}

TEST(AppendLine, AFullDiskLeavesOnlyWholeLines) {
    TempDir tmp;
    const std::string path = tmp.path + "/log";
    ASSERT_TRUE(file_io::append_line(path, "one\n"));
    ASSERT_TRUE(file_io::append_line(path, "two\n"));
    // The log holds 8 bytes and the new line has 31, so under the limit of 20 only 12 of them
    // could fit. The file must still end after "two" afterwards, without a torn piece of x
    // characters.
    const ChildResult r = run_in_child(
        [&] { return file_io::append_line(path, std::string(30, 'x') + "\n") ? 0 : 1; }, 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(path), "one\ntwo\n");
    EXPECT_EQ(r.err, "test_file_io: " + path + ": File too large\n");
}

TEST(Directories, MadeOnceAndABlockedNameReported) {
    TempDir tmp;
    const std::string dir = tmp.path + "/d";
    EXPECT_TRUE(file_io::make_directory(dir));
    EXPECT_TRUE(file_io::make_directory(dir)); // there already
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // cases use it.
    std::ofstream(tmp.path + "/file") << "x\n";
    // The cases are a name held by a regular file, a path leading through that file, and a path
    // whose parent is absent. The last one shows that make_directory does not create parents.
    const std::vector<std::pair<std::string, std::string>> blocked = {
        {tmp.path + "/file", "Not a directory"},
        {tmp.path + "/file/sub", "Not a directory"},
        {tmp.path + "/missing/sub", "No such file or directory"},
    };
    for (const auto& [path, reason] : blocked) {
        // Capturing anew for each case ties one complete message to one path.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(file_io::make_directory(path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "test_file_io: " + path + ": " + reason + "\n");
    }
}

TEST(RemoveFile, AbsentIsFineADirectoryIsKept) {
    TempDir tmp;
    // Removing a name that does not exist counts as success and not as a problem.
    EXPECT_TRUE(file_io::remove_file(tmp.path + "/none"));
    std::ofstream(tmp.path + "/f") << "x\n";
    EXPECT_TRUE(file_io::remove_file(tmp.path + "/f"));
    EXPECT_FALSE(fs::exists(tmp.path + "/f"));
    fs::create_directory(tmp.path + "/d");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file_io::remove_file(tmp.path + "/d"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test_file_io: " + tmp.path + "/d: Is a directory\n");
    EXPECT_TRUE(fs::is_directory(tmp.path + "/d"));
}

// A FIFO is refused without blocking; a device is not opened.
TEST(ReadSmallFile, OnlyRegularFilesWithinTheBound) {
    TempDir tmp;
    std::ofstream(tmp.path + "/f") << "12345";
    std::string text, reason;
    // The bound is inclusive: five bytes pass with a bound of 5 and fail with 4.
    EXPECT_TRUE(file_io::read_small_file(tmp.path + "/f", 5, text, reason));
    EXPECT_EQ(text, "12345");
    EXPECT_FALSE(file_io::read_small_file(tmp.path + "/f", 4, text, reason));
    EXPECT_EQ(reason, "larger than 4 bytes");
    const std::string big = std::string(200000, 'b') + "\n"; // more than one read's piece
    std::ofstream(tmp.path + "/big") << big;
    EXPECT_TRUE(file_io::read_small_file(tmp.path + "/big", big.size(), text, reason));
    EXPECT_EQ(text, big);
    // Nothing ever opens the FIFO for writing, so an ordinary blocking open for reading would hang
    // the test here.
    ASSERT_EQ(mkfifo((tmp.path + "/fifo").c_str(), 0666), 0);
    EXPECT_FALSE(file_io::read_small_file(tmp.path + "/fifo", 100, text, reason));
    EXPECT_EQ(reason, "not a regular file (a FIFO)");
    // Reading /dev/zero never reaches an end, so the refusal has to come from the kind of file and
    // not from its size.
    EXPECT_FALSE(file_io::read_small_file("/dev/zero", 100, text, reason));
    EXPECT_EQ(reason, "not a regular file (a device)");
}

TEST(Problems, ReasonOfAnException) {
    EXPECT_EQ(problems::reason(std::bad_alloc()), "out of memory");
    // The part up to "eval(): " is dropped and only the cause stays. Of a text with several lines,
    // the first is kept.
    EXPECT_EQ(problems::reason(std::overflow_error("power::eval(): division by zero")),
              "division by zero");
    EXPECT_EQ(problems::reason(std::runtime_error("first line\nsecond line")), "first line");
    try {
        // one - 1 evaluates to 0, so pow raises 0 to -1 and GiNaC throws. This checks the
        // shortening against the library's own wording as well as the copy above.
        GiNaC::ex one = 1;
        GiNaC::pow(one - 1, -1);
        FAIL() << "GiNaC divided by zero";
    } catch (const std::exception& e) {
        EXPECT_EQ(problems::reason(e), "division by zero");
    }
}

TEST(Problems, CountedAlwaysWrittenOnceAndHandedToTheSink) {
    // The total runs on for the whole program, so only its growth is compared.
    const long before = problems::total();
    std::vector<std::string> seen;
    {
        // The sink is in place only while guard lives, hence the inner block. It gets the line
        // without the program name that stderr shows in front.
        const problems::SinkGuard guard([&](const std::string& line) { seen.push_back(line); });
        testing::internal::CaptureStderr();
        problems::file("some/path", "Some reason");
        problems::file("some/path", "Some reason");
        problems::message("a message");
        // This raises the total without writing a line or reaching the sink.
        problems::count();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "test_file_io: some/path: Some reason\ntest_file_io: a message\n");
    }
    // With the guard gone the message is still written and counted but no longer reaches seen.
    // Capturing it merely keeps it out of the test output.
    testing::internal::CaptureStderr();
    problems::message("after the guard");
    testing::internal::GetCapturedStderr();
    // Five problems: two calls of file, though the repeated line is written once, one message, one
    // bare count, and the message after the guard.
    EXPECT_EQ(problems::total(), before + 5);
    EXPECT_EQ(seen, (std::vector<std::string>{"some/path: Some reason", "a message"}));
}
