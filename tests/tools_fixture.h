// Helpers of the report tools' tests: a scratch working directory, small
// file helpers, compiling fragments with pdflatex.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/tpde.h"
#include "test_support.h"
#include "tools/lbm_local.h"

namespace fs = std::filesystem;

// A fresh directory of this process alone, the working directory while the
// object lives. Its absolute name is kept, so that leaving it does not depend
// on the working directory it was made from.
class ScratchDir {
  public:
    ScratchDir() : old_(fs::current_path()) {
        std::string tmpl = (fs::temp_directory_path() / "tools_test_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            throw std::runtime_error("ScratchDir: cannot make " + tmpl + ": " +
                                     std::strerror(errno));
        path_ = fs::absolute(tmpl);
        fs::current_path(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::current_path(old_, ec);
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path old_;
    fs::path path_;
};

inline void write_file(const fs::path& p, const std::string& text) {
    if (!p.parent_path().empty())
        fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

inline int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// True when out ends in the run-time line: a line end of its own, then the
// whole milliseconds and " milliseconds".
inline bool ends_with_run_time(const std::string& out) {
    static const std::regex line("(^|\n)\n[0-9]+ milliseconds\n$");
    return std::regex_search(out, line);
}

inline bool pdflatex_available() {
    return std::system("command -v pdflatex >/dev/null 2>&1") == 0;
}

// Compiles the test document (which defines every macro the fragments use)
// around the given files in the working directory, each under a heading as
// the README's recipe writes it; "" on success, otherwise the end of
// pdflatex's log.
inline std::string compile_fragments(const std::vector<fs::path>& files) {
    std::string inputs;
    for (const fs::path& f : files)
        inputs += "\\section*{Equation " + f.stem().string().substr(4) + "}\n\\input{" +
                  fs::absolute(f).string() + "}\n";
    write_file("fragments.tex", inputs);
    fs::copy_file(TOOLS_LATEX_DOCUMENT, "document.tex", fs::copy_options::overwrite_existing);
    // Run twice so that the cross-references resolve as in a real document.
    const std::string cmd =
        "pdflatex -interaction=nonstopmode -halt-on-error document.tex >latex.out 2>&1";
    if (std::system(cmd.c_str()) != 0 || std::system(cmd.c_str()) != 0) {
        const std::string log = read_file("latex.out");
        return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
    return "";
}

// A store over the context's rho, u, v, w at order 4, filled with e, as the
// generator leaves one before saving it.
struct Equation {
    TPDE pde;
    Equation(LBM_local& c, int mfco, const GiNaC::ex& e) {
        std::vector<GiNaC::ex> fields = c.fields();
        pde.allocate(fields, 4, mfco, c.t, c.x, c.y, c.z);
        pde.eat(e);
    }
};

// d^n f / dx^n and d f / dt of a field of the context.
inline GiNaC::ex dx(const GiNaC::ex& f, const LBM_local& c, int n = 1) {
    return f.diff(c.x, n);
}
inline GiNaC::ex dt(const GiNaC::ex& f, const LBM_local& c) {
    return f.diff(c.t);
}
