// Coefficient files, load_ex, substitution lists, listing and raw file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "models/fields.h"
#include "store/coefficient_text.h"
#include "store/tpde.h"
#include "test_support.h"

namespace fs = std::filesystem;
using GiNaC::ex;
using GiNaC::symbol;

namespace {

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next call reads it. An existing file is truncated, not extended.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Gives bare names without the directory. A set is used because directory iteration has no fixed
// order, and it lets a test compare the whole content of a directory at once, so a surplus file
// fails as surely as a missing one.
std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// normal() puts the difference over one common denominator, so two forms of the same rational
// expression count as equal. is_equal() would compare structure and could tell them apart.
bool same(const ex& a, const ex& b) {
    return (a - b).normal().is_zero();
}

// Fields rho, u over one set of coordinates, as the report tools have them,
// with the symbol table that maps the exported names back.
struct Files : ::testing::Test {
    // GiNaC tells symbols apart by identity, not by name, so everything in a test has to use these
    // very objects. They are declared first because the initialisers of the members below use
    // them.
    symbol t{"t"}, x{"x", "\\x"}, y{"y", "\\y"}, z{"z", "\\z"}, o{"o", "\\omega"};
    ex rho = frho(t, x, y, z), u = fu(t, x, y, z);
    // The position in this vector is the field index q used throughout: 0 is rho, 1 is u.
    std::vector<ex> fields{rho, u};
    // The keys are the short names found in the exported text, "rho" rather than "frho(t,x,y,z)".
    // One test checks that the table still has these seven entries after loading.
    std::map<std::string, ex> table{{"t", t}, {"x", x},     {"y", y}, {"z", z},
                                    {"o", o}, {"rho", rho}, {"u", u}};
    TempDir tmp;

    // order limits the derivatives of linear coefficients, while mfco limits the combined order of
    // the two factors of a product. Writer and reader may differ in both, but they share the same
    // fields and coordinates.
    void allocate(TPDE& p, int order, int mfco) { p.allocate(fields, order, mfco, t, x, y, z); }
    // Returns a reference into the buffer that is active at the time of the call, so the same
    // helper serves for setting a coefficient and for checking it.
    ex& lin(TPDE& p, int q, int dt, int dx, int dy, int dz) {
        return p.linear[p.buf()][p.ind(q, dt, dx, dy, dz)];
    }
};

// One entry of the round trip: a linear coefficient (second derivative
// unset) or a product.
struct Entry {
    // q is the field index, and the four numbers after it count the derivatives by t, x, y and z.
    // So {0, 1, 1, 0, 0} is rho differentiated once by t and once by x, with the file suffix _tx.
    int q1, t1, x1, y1, z1;
    int q2, t2, x2, y2, z2; // q2 < 0: linear
    std::string file;
};

TEST_F(Files, RoundTripWritesEveryNonZeroCoefficientAndReadsWithinMfco) {
    TPDE w;
    allocate(w, 3, 4);
    w.abs_term = rho * u * o;
    const std::vector<Entry> entries = {
        {0, 1, 1, 0, 0, -1, 0, 0, 0, 0, "coef_frho(t,x,y,z)_tx"},
        {1, 0, 0, 2, 1, -1, 0, 0, 0, 0, "coef_fu(t,x,y,z)_yyz"},
        {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, "coef_frho(t,x,y,z)_t__X__frho(t,x,y,z)_t"},
        // Given larger index first: the file names the smaller one first.
        {1, 0, 1, 0, 0, 1, 1, 0, 0, 0, "coef_fu(t,x,y,z)_t__X__fu(t,x,y,z)_x"},
        {0, 0, 0, 1, 0, 1, 1, 0, 0, 0, "coef_frho(t,x,y,z)_y__X__fu(t,x,y,z)_t"},
        // Combined order 3: written, read back only with mfco >= 3.
        {0, 1, 0, 0, 0, 1, 0, 2, 0, 0, "coef_frho(t,x,y,z)_t__X__fu(t,x,y,z)_xx"},
    };
    std::vector<ex> values;
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        // The factor k + 2 makes each value different, so a value read into the wrong slot is
        // noticed. The denominator 1 - o checks that a quotient survives being written and parsed
        // again.
        const ex v = (int(k) + 2) * rho / (1 - o) + u * u * o;
        values.push_back(v);
        if (e.q2 < 0)
            lin(w, e.q1, e.t1, e.x1, e.y1, e.z1) = v;
        else
            w.data_w(e.q1, e.t1, e.x1, e.y1, e.z1, e.q2, e.t2, e.x2, e.y2, e.z2) = v;
    }
    w.data_w(0, 0, 1, 0, 0, 0, 0, 1, 0, 0); // an entry holding 0 is not written
    // The format and its arguments give the directory name: "pde_%02d%s" with 1 and "" becomes
    // pde_01.
    w.save(tmp.path.c_str(), "pde_%02d%s", 1, "");
    const std::string dir = tmp.path + "/pde_01";

    // coef_1 holds abs_term. With the six entries this makes seven names, and the comparison is
    // exact, so a file for the zero entry would fail it.
    std::set<std::string> expected{"coef_1"};
    for (const Entry& e : entries)
        expected.insert(e.file);
    EXPECT_EQ(files_in(dir), expected);

    // The same directory is read under two limits. Only the last entry tells them apart: rho_t
    // times u_xx has combined order 1 + 2 = 3, so it is absent with mfco 2 and present with mfco
    // 3.
    for (int reader_mfco : {2, 3}) {
        SCOPED_TRACE(reader_mfco);
        TPDE r;
        allocate(r, 3, reader_mfco);
        EXPECT_TRUE(r.load(dir.c_str(), table));
        EXPECT_TRUE(same(r.abs_term, w.abs_term));
        for (size_t k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            SCOPED_TRACE(e.file);
            // Linear coefficients are expected under both limits. The one at u_yyz has order 3 and
            // is still read with mfco 2, since only order, here 3, limits it.
            if (e.q2 < 0) {
                EXPECT_TRUE(same(lin(r, e.q1, e.t1, e.x1, e.y1, e.z1), values[k]));
                continue;
            }
            const bool within =
                e.t1 + e.x1 + e.y1 + e.z1 + e.t2 + e.x2 + e.y2 + e.z2 <= reader_mfco;
            // The factors are passed in the order of the table, which for two entries is not the
            // order in the file name, so the lookup has to find a product whichever factor comes
            // first. A product that was not read yields 0.
            const ex got = r.data_w(e.q1, e.t1, e.x1, e.y1, e.z1, e.q2, e.t2, e.x2, e.y2, e.z2);
            EXPECT_TRUE(same(got, within ? values[k] : ex(0))) << got;
        }
    }
}

TEST_F(Files, ReadFieldsAreTheReadersOwnAndUnknownNamesOneSymbolPerCall) {
    TPDE w;
    allocate(w, 1, 2);
    // k is deliberately not in the table, so the reader has to make a symbol for it. The k it
    // makes is a different object from this one, which is why the checks compare what was read
    // only with itself.
    const symbol k("k");
    lin(w, 0, 1, 0, 0, 0) = k * rho;
    lin(w, 1, 1, 0, 0, 0) = 2 * k;
    w.save(tmp.path.c_str(), "eq");
    const std::string dir = tmp.path + "/eq";

    TPDE r1, r2;
    allocate(r1, 1, 2);
    allocate(r2, 1, 2);
    ASSERT_TRUE(r1.load(dir.c_str(), table));
    ASSERT_TRUE(r2.load(dir.c_str(), table));
    // With k' for the reader's symbol, a is k'*rho and b is 2*k'. Then 2*a - b*rho vanishes only
    // if both files were given the same k'.
    const ex a = lin(r1, 0, 1, 0, 0, 0), b = lin(r1, 1, 1, 0, 0, 0);
    EXPECT_FALSE(a.diff(x).is_zero()); // rho is the table's field, not a fresh symbol
    EXPECT_TRUE((2 * a - b * rho).expand().is_zero());    // one k in both files
    EXPECT_FALSE((lin(r2, 1, 1, 0, 0, 0) - b).is_zero()); // another k in the next call
    // The symbol made for k is not added to the caller's table.
    EXPECT_EQ(table.size(), 7u);
}

TEST_F(Files, CoefficientTextIsExportedPlainText) {
    TPDE w;
    allocate(w, 1, 2);
    w.abs_term = rho;
    lin(w, 1, 0, 1, 0, 0) = 2 * o;
    w.save(tmp.path.c_str(), "eq");
    // The text inside a file uses the short names and ends with a newline, while the file name
    // below keeps the full fu(t,x,y,z).
    EXPECT_EQ(read_file(tmp.path + "/eq/coef_1"), "rho\n");
    EXPECT_EQ(read_file(tmp.path + "/eq/coef_fu(t,x,y,z)_x"), "2*o\n");
}

TEST(ReplaceStringForExport, SixReplacementsInOrder) {
    // The argument list is dropped in its plain and its TeX spelling, but only in the order t, x,
    // y, z: frho(x,t,y,z) loses just its prefix. fmu3 shows the opposite, losing the arguments and
    // keeping the f. fufu shows that each occurrence is replaced, not just the first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frho(t,x,y,z)*fu(t,x,y,z)", "rho*u"},
        {"fv(t,\\x,\\y,\\z)+fw(t,x,y,z)", "v+w"},
        {"fmu3(t,x,y,z)*o", "fmu3*o"},
        {"frho(x,t,y,z)", "rho(x,t,y,z)"},
        {"fufu", "uu"},
        {"2*o", "2*o"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPDE::replaceStringForExport(c.first), c.second) << c.first;
}

TEST_F(Files, ZeroStoreGetsAnEmptyDirectoryAndLoadKeepsAbsentCoefficients) {
    TPDE w;
    allocate(w, 2, 2);
    w.save(tmp.path.c_str(), "sub%d", 7);
    const std::string dir = tmp.path + "/sub7";
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(files_in(dir).empty());

    TPDE r;
    allocate(r, 2, 2);
    // These values are set before loading into a store that finds no files. They must survive,
    // because load changes only coefficients it has a file for and does not clear the store first.
    r.abs_term = o;
    lin(r, 0, 0, 1, 0, 0) = 5;
    EXPECT_TRUE(r.load(dir.c_str(), table));
    EXPECT_TRUE(r.abs_term.is_equal(o));
    EXPECT_TRUE(lin(r, 0, 0, 1, 0, 0).is_equal(5));
}

TEST_F(Files, LinearCoefficientBeyondReadersOrderIsNotRead) {
    TPDE w;
    allocate(w, 3, 2);
    lin(w, 0, 0, 3, 0, 0) = o;
    lin(w, 0, 0, 1, 0, 0) = 3;
    w.save(tmp.path.c_str(), "eq");
    TPDE r;
    allocate(r, 2, 2);
    EXPECT_TRUE(r.load((tmp.path + "/eq").c_str(), table));
    EXPECT_TRUE(lin(r, 0, 0, 1, 0, 0).is_equal(3));
    // Checks all other slots, so the third-order coefficient must not have landed at some other
    // index of the smaller table either.
    for (int n = 0; n < r.table_size; ++n) {
        if (n != r.ind(0, 0, 1, 0, 0)) {
            EXPECT_TRUE(r.linear[r.buf()][n].is_zero()) << n;
        }
    }
}

// A coefficient of a high-order symbolic run: some 10000 terms in hundreds
// of coefficient symbols, a file of some 200 KB, written and read back.
TEST_F(Files, LargeCoefficientOfASymbolicRunRoundTrips) {
    GiNaC::exvector terms;
    // Terms whose names agree would merge on reading if their powers agreed too. That needs equal
    // k modulo 7, 5 and 997, which first repeats after 7 * 5 * 997 = 34895 steps, so all 10000
    // terms stay separate and nops() below can be exact.
    for (int k = 0; k < 10000; ++k)
        terms.push_back((k + 1) * GiNaC::pow(o, k % 7 - 3) * GiNaC::pow(u, k % 5) * rho *
                        GiNaC::symbol("c0_" + std::to_string(k % 997)));
    TPDE w;
    allocate(w, 2, 2);
    lin(w, 0, 0, 2, 0, 0) = GiNaC::add(terms);
    ASSERT_TRUE(w.save(tmp.path.c_str(), "eq"));
    const std::string file = tmp.path + "/eq/coef_frho(t,x,y,z)_xx";
    // Makes sure the file really is large; otherwise the test would pass without exercising what
    // it is meant for.
    ASSERT_GT(fs::file_size(file), 150000u);
    TPDE r;
    allocate(r, 2, 2);
    ASSERT_TRUE(r.load((tmp.path + "/eq").c_str(), table));
    // Only the lengths of the two texts are compared below, since the order in which GiNaC prints
    // terms may differ between two sets of symbols.
    const ex read = lin(r, 0, 0, 2, 0, 0);
    EXPECT_EQ(read.nops(), 10000u);
    // The symbols read are the reader's own: same names, same text.
    EXPECT_EQ(TPDE::replaceStringForExport(plain_text(read)).size(),
              TPDE::replaceStringForExport(plain_text(lin(w, 0, 0, 2, 0, 0))).size());
}

TEST_F(Files, LoadExReadsTheFirstLineOnly) {
    GiNaC::parser reader(table);
    BASE b;
    const std::string path = tmp.path + "/c";
    // In the second case the 3 on the next line must neither be added nor cause a parse error.
    const std::vector<std::pair<std::string, ex>> cases = {
        {"2*o\n", 2 * o},
        {"o+rho\n3\n", o + rho},
        {"1/2\n", ex(1) / 2},
    };
    for (const auto& c : cases) {
        write_text(path, c.first);
        EXPECT_TRUE(same(b.load_ex(path, reader), c.second)) << c.first;
    }
    testing::internal::CaptureStderr();
    // Called directly, load_ex reports a missing file on stderr and returns 0.
    const ex missing = b.load_ex(tmp.path + "/none", reader);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test_tpde_files: " + tmp.path + "/none: No such file or directory\n");
    EXPECT_TRUE(missing.is_zero());
}

TEST_F(Files, LoadReportsMissingDirectory) {
    TPDE r;
    allocate(r, 1, 2);
    const std::string dir = tmp.path + "/pde_09";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.load(dir.c_str(), table));
    // This message has no program name in front, unlike the other load errors tested here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), dir + " not found\n");
}

namespace {

// An empty text still creates the file, which the "empty file" case needs: without a file the
// coefficient would count as absent.
void plant_text(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

} // namespace

// Only a name that does not exist reads as 0. Whatever else stands in place of
// a coefficient file fails the load with one line naming the file and the
// reason, that coefficient keeps its value, and the other files are read.
TEST_F(Files, EveryFileThatCannotBeUsedIsAnErrorWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
        std::string reason;
    };
    // 40 levels of parentheses against a limit of 32. The expression is otherwise valid, so only
    // the depth can be the reason for refusing it.
    const std::string deep = std::string(40, '(') + "o" + std::string(40, ')') + "\n";
    // Each plant function receives the path where a coefficient file is expected and puts
    // something unusable there. A FIFO is among them because a plain blocking open for reading
    // would wait for a writer and hang the test.
    const std::vector<Case> cases = {
        {"parse error", [](const std::string& p) { plant_text(p, "o*(\n"); },
         "parse error: unexpected end of text"},
        {"two names", [](const std::string& p) { plant_text(p, "o o\n"); },
         "parse error: unexpected \"o\""},
        {"division by zero", [](const std::string& p) { plant_text(p, "1/0\n"); },
         "division by zero"},
        {"malformed number", [](const std::string& p) { plant_text(p, "1.2.3*o\n"); },
         "malformed number"},
        {"empty file", [](const std::string& p) { plant_text(p, ""); }, "empty file"},
        {"empty first line", [](const std::string& p) { plant_text(p, "\no\n"); },
         "empty first line"},
        {"cut short", [](const std::string& p) { plant_text(p, "o*rh"); },
         "no line end: the file is cut short"},
        {"deep nesting", [deep](const std::string& p) { plant_text(p, deep); },
         "parentheses nested deeper than 32"},
        {"huge exponent", [](const std::string& p) { plant_text(p, "(1+o)^99999999\n"); },
         "an exponent beyond 64 (99999999): a larger power costs too much to expand"},
        {"huge number", [](const std::string& p) { plant_text(p, std::string(50, '7') + "\n"); },
         "a number of more than 40 digits"},
        {"oversized file",
         [](const std::string& p) {
             // The first line alone is a valid coefficient. The size is 2 + 4194304 bytes, just
             // over the limit, so the limit applies to the whole file and not to the line that is
             // parsed.
             plant_text(p, "o\n" + std::string(coefficient_text::max_file_bytes, ' '));
         },
         "larger than 4194304 bytes"},
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "Is a directory"},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); },
         "not a regular file (a FIFO)"},
        {"dangling link", [](const std::string& p) { fs::create_symlink(p + ".gone", p); },
         "dangling symbolic link"},
        {"link loop", [](const std::string& p) { fs::create_symlink(p, p); },
         "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = tmp.path + "/eq";
        // The previous case may have left a directory, a FIFO or a link under the same name, so
        // each case starts from a new directory.
        fs::remove_all(dir);
        fs::create_directory(dir);
        const std::string broken = dir + "/coef_frho(t,x,y,z)_t";
        c.plant(broken);
        write_text(dir + "/coef_fu(t,x,y,z)_t", "o\n");
        write_text(dir + "/coef_1", "rho\n");

        TPDE r;
        allocate(r, 1, 2);
        // A value other than 0, so that a coefficient left alone can be told from one that was
        // reset.
        lin(r, 0, 1, 0, 0, 0) = 7;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(r.load(dir.c_str(), table));
        // The whole of stderr is compared, so a second message for the same file, or one for a
        // good file, fails the test.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "test_tpde_files: " + broken + ": " + c.reason + "\n");
        EXPECT_TRUE(lin(r, 0, 1, 0, 0, 0).is_equal(ex(7)));
        EXPECT_TRUE(lin(r, 1, 1, 0, 0, 0).is_equal(o));
        EXPECT_TRUE(r.abs_term.is_equal(rho));
    }
}

TEST_F(Files, UnreadableFileIsAnError) {
    // Root may read a file whatever its mode, so the error could not be provoked.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop reading";
    const std::string dir = tmp.path + "/eq";
    fs::create_directory(dir);
    const std::string path = dir + "/coef_frho(t,x,y,z)_t";
    write_text(path, "o\n");
    chmod(path.c_str(), 0);
    TPDE r;
    allocate(r, 1, 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.load(dir.c_str(), table));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test_tpde_files: " + path + ": Permission denied\n");
}

// Every file looked for in a directory whose names cannot be looked up would
// fail alike: the directory is named once instead. Here the names inside it
// are longer than a path may be, which stops root too; coef_1 still fits.
TEST_F(Files, EquationDirectoryWhoseNamesCannotBeLookedUpIsOneError) {
    std::string dir = tmp.path;
    // Each step adds a slash and at most 200 characters, within the usual limit of 255 for one
    // name. The path ends at 4080 or 4081 characters. "/coef_1" adds 7 and stays below the Linux
    // limit of 4096, which includes the terminating null, whereas "/coef_fu(t,x,y,z)_t" adds 19
    // and exceeds it.
    while (dir.size() < 4080) {
        dir += "/" + std::string(std::min<size_t>(200, 4080 - dir.size()), 'd');
        fs::create_directory(dir);
    }
    write_text(dir + "/coef_1", "o\n");
    TPDE r;
    allocate(r, 2, 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.load(dir.c_str(), table));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "test_tpde_files: " + dir + ": File name too long\n");
    // The error does not undo what could be read: coef_1 was loaded although load returned false.
    EXPECT_TRUE(r.abs_term.is_equal(o));
}

TEST_F(Files, EquationDirectoryThatCannotBeSearchedIsOneError) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop a search";
    const std::string dir = tmp.path + "/eq";
    fs::create_directory(dir);
    write_text(dir + "/coef_frho(t,x,y,z)_t", "o\n");
    // Mode 0600 lacks the search bit: the owner can list the names but cannot look up any file
    // behind them.
    chmod(dir.c_str(), 0600);
    TPDE r;
    allocate(r, 2, 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.load(dir.c_str(), table));
    const std::string err = testing::internal::GetCapturedStderr();
    // Restored before the check, so that the directory can be searched, and its content removed,
    // whether or not the check passes.
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(err, "test_tpde_files: " + dir + ": Permission denied\n");
}

// A link to a good coefficient file is read like the file; an equation
// "directory" that is a file or a dangling link is an error, not an empty
// equation.
TEST_F(Files, LinksAreFollowedAndAnEquationMustBeADirectory) {
    const std::string dir = tmp.path + "/eq";
    fs::create_directory(dir);
    write_text(tmp.path + "/value", "2*o\n");
    fs::create_symlink(tmp.path + "/value", dir + "/coef_frho(t,x,y,z)_t");
    TPDE r;
    allocate(r, 1, 2);
    EXPECT_TRUE(r.load(dir.c_str(), table));
    EXPECT_TRUE(lin(r, 0, 1, 0, 0, 0).is_equal(2 * o));

    write_text(tmp.path + "/plain", "o\n");
    // The target is never created, so the link itself exists but leads nowhere.
    fs::create_symlink(tmp.path + "/nowhere", tmp.path + "/dangling");
    for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
             {"plain", "Not a directory"}, {"dangling", "dangling symbolic link"}}) {
        const std::string eq = tmp.path + "/" + name;
        TPDE q;
        allocate(q, 1, 2);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(q.load(eq.c_str(), table));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "test_tpde_files: " + eq + ": " + reason + "\n");
    }
}

// Saving over an earlier result leaves exactly this store's files, each
// replaced rather than appended to.
TEST_F(Files, SaveReplacesAnEarlierResultWhole) {
    const std::string dir = tmp.path + "/run/pde_00";
    TPDE w;
    allocate(w, 2, 2);
    lin(w, 0, 1, 0, 0, 0) = o;
    w.abs_term = rho;
    // The directory run does not exist yet, so save has to create both levels.
    ASSERT_TRUE(w.save((tmp.path + "/run").c_str(), "pde_%02d", 0));
    write_text(dir + "/coef_frho(t,x,y,z)_y", "999*rho\n"); // of no run of this store
    write_text(dir + "/notes", "kept\n");                   // not a coefficient file

    // The second save covers three changes at once: a changed coefficient, one that has become 0
    // and whose file must go, and a new one.
    lin(w, 0, 1, 0, 0, 0) = 3 * o;
    w.abs_term = 0;
    lin(w, 1, 0, 1, 0, 0) = rho;
    ASSERT_TRUE(w.save((tmp.path + "/run").c_str(), "pde_%02d", 0));
    // coef_1 and the stray coef_ file are gone, but notes stays: save removes only coefficient
    // files it did not write.
    EXPECT_EQ(files_in(dir),
              (std::set<std::string>{"coef_frho(t,x,y,z)_t", "coef_fu(t,x,y,z)_x", "notes"}));
    EXPECT_EQ(read_file(dir + "/coef_frho(t,x,y,z)_t"), "3*o\n");
    TPDE r;
    allocate(r, 2, 2);
    ASSERT_TRUE(r.load(dir.c_str(), table));
    EXPECT_TRUE(r.abs_term.is_zero());
    EXPECT_TRUE(lin(r, 0, 1, 0, 0, 0).is_equal(3 * o));
    EXPECT_TRUE(lin(r, 1, 0, 1, 0, 0).is_equal(rho));
}

// Every writer reports a place it cannot write to, by path and reason, and
// says so in its result.
TEST_F(Files, WritersReportWhatTheyCannotWrite) {
    write_text(tmp.path + "/blocked", "a file where a directory should be\n");
    // A regular file cannot be entered as a directory even by root, so this needs no skip for root
    // as the permission tests do.
    const std::string blocked = tmp.path + "/blocked";
    TPDE w;
    allocate(w, 1, 2);
    lin(w, 0, 1, 0, 0, 0) = o;
    GiNaC::lst list{o == 1};
    BASE b;
    // save has to stay first: the message for a blocked path appears only once in the process, and
    // the loop expects it from save and silence from the others.
    const std::vector<std::pair<std::string, std::function<bool()>>> writers = {
        {"save", [&] { return w.save(blocked.c_str(), "pde_%02d", 0); }},
        {"save_tex", [&] { return w.save_tex(blocked.c_str(), "raw", "pde_%02d", 0); }},
        {"save_tex2", [&] { return w.save_tex2(blocked.c_str(), "tex", "pde_%02d", 0); }},
        {"save_raw", [&] { return w.save_raw(blocked.c_str(), "raw", "pde_%02d", 0); }},
        {"dump_lst",
         [&] { return b.dump_lst(blocked.c_str(), "subs", "subs_list", 0, list, true); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        // The same blocked path is named once per process, however often met.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(write());
        const std::string err = testing::internal::GetCapturedStderr();
        if (name == "save")
            EXPECT_EQ(err, "test_tpde_files: " + blocked + ": Not a directory\n");
        else
            EXPECT_EQ(err, "");
    }
    // None of the writers may have replaced or truncated the file in their way.
    EXPECT_EQ(read_file(blocked), "a file where a directory should be\n");
}

TEST(DumpLst, OneElementPerLineAndTheListEmptied) {
    TempDir tmp;
    const symbol k1("k1"), k2("k2"), o("o");
    BASE b;
    GiNaC::lst list{k1 == o, k2 == 3};
    b.dump_lst(tmp.path.c_str(), "subs", "subs_list", 0, list, true);
    // The written elements are removed from the caller's list, so the list is empty for the next
    // call.
    EXPECT_EQ(read_file(tmp.path + "/subs/subs_list_0"), "k1==o\nk2==3\n");
    EXPECT_EQ(list.nops(), 0u);

    b.dump_lst(tmp.path.c_str(), "subs", "subs_list", 1, list, false);
    // Existence is checked separately, because the comparison with an empty string need not reveal
    // a missing file. An empty list still produces its file.
    EXPECT_TRUE(fs::exists(tmp.path + "/subs/subs_list_1"));
    EXPECT_EQ(read_file(tmp.path + "/subs/subs_list_1"), "");
    EXPECT_EQ(list.nops(), 0u);

    GiNaC::lst two{k2, o};
    const std::string dir = tmp.path + "/flat";
    // The shorter form takes no subdirectory and writes straight into the given directory,
    // creating it if needed.
    b.dump_lst(dir.c_str(), "l", 5, two, false);
    EXPECT_EQ(read_file(dir + "/l_5"), "k2\no\n");
    EXPECT_EQ(two.nops(), 0u);
}

TEST_F(Files, ListingAndRawFile) {
    TPDE p;
    allocate(p, 2, 2);
    p.abs_term = 2;
    lin(p, 0, 1, 0, 0, 0) = o;
    p.data_w(0, 1, 0, 0, 0, 0, 1, 0, 0, 0) = 3;
    lin(p, 1, 0, 1, 0, 0) = 5;
    p.data_w(1, 0, 1, 0, 0, 0, 1, 0, 0, 0) = 0; // zero entries are not listed
    p.data_w(1, 1, 0, 0, 0, 0, 0, 1, 0, 0) = o; // listed with the smaller index, rho_x, first
    // abs_term, the linear items, the products; each in walk order (t outermost,
    // so x before t).
    const std::string listing = "1\n....2\n"
                                "D[1](u)\n....5\n"
                                "D[0](rho)\n....o\n"
                                "D[1](rho)  *  D[0](u)\n....o\n"
                                "D[0](rho)  *  D[0](rho)\n....3\n";
    // D[0] stands for the derivative by t and D[1] for that by x, counted by argument position.
    // print(os) appends to what the stream holds and ends with an extra blank line.
    std::ostringstream os;
    os << "head\n";
    p.print(os);
    EXPECT_EQ(os.str(), "head\n" + listing + "\n");

    // The form without a stream writes the same listing to stdout, but without the closing blank
    // line.
    testing::internal::CaptureStdout();
    p.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), listing);

    p.save_raw(tmp.path.c_str(), "raw", "pde_%02d", 3);
    const std::string raw = read_file(tmp.path + "/raw/pde_03_raw");
    // The first blank line separates the expression from the listing. Adding 2 to the position
    // skips both newline characters.
    const size_t cut = raw.find("\n\n");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(raw.substr(cut + 2), listing + "\n");
    // The expression line has no export replacements.
    EXPECT_NE(raw.substr(0, cut).find("D[0](frho)(t,x,y,z)"), std::string::npos);
}

} // namespace
