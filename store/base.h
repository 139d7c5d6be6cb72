// BASE: what the expansion store and the engine share for output.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <ginac/ginac.h>

// Record:
//  - report_memory: every log line carries the memory part; set by every
//    constructor, never cleared.
//  - peak_memory: largest resident size (bytes) measured by log() on this
//    object; only grows.
//  - out_dir: NUL-terminated directory of the log file (and, for the engine,
//    of every result file). Written through set_out_dir, which refuses a name
//    that does not fit rather than cutting it.
//  - start_time: the whole second of the first log line, 0 before it.
//  - latex_subs: substitutions applied to every coefficient before typesetting.
class BASE {
  public:
    bool report_memory;
    int64_t peak_memory;
    char out_dir[1024];
    int64_t start_time;
    GiNaC::lst latex_subs;

    BASE();

    // --- log line, elapsed time, strings, file markers ---------------------
    // One line "[elapsed] [mem ...] message" appended to out_dir/log_<pid>
    // and echoed to standard output.
    // A log file that cannot be written is reported once; the line still
    // reaches standard output.
    void log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The same line, to the log file only (for a message already shown
    // elsewhere); false when it could not be written.
    bool log_to_file(const std::string& message);
    // Writes "[%13.1fs] " for the given start second; buf holds at least
    // timestamp_size characters.
    static constexpr int timestamp_size = 32;
    static void timestamp(char* buf, long start);
    static std::string ReplaceString(std::string subject, const std::string& search,
                                     const std::string& replace);
    static bool file_exists(const std::string& path);
    bool mark_exists(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void create_mark(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool mark(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Copies dir into out_dir; false (with a message on stderr, out_dir
    // unchanged) when it does not fit.
    bool set_out_dir(const std::string& dir);

  private:
    // "[elapsed] [mem ...] ", measured now; fixes start_time on first use.
    std::string log_prefix();
    bool append_to_log_file(const std::string& line);

  public:
    // --- coefficient files ---------------------------------------------------
    // The expression on the first line of the file, or 0 when the file
    // cannot be read or parsed (reported with its path and reason).
    GiNaC::ex load_ex(const std::string& path, GiNaC::parser& reader);
    // One list element per line into dir/sub/name_n (or dir/name_n), a whole
    // file; the list is emptied afterwards. flag has no effect. False
    // (reported) when it could not be written.
    bool dump_lst(const char* dir, const char* sub, const char* name, int n, GiNaC::lst& list,
                  bool flag);
    bool dump_lst(const char* dir, const char* name, int n, GiNaC::lst& list, bool flag);

    // --- coefficient naming --------------------------------------------------
    void replace_coefs_expression(GiNaC::ex& e, int& counter, std::vector<GiNaC::ex>& vars,
                                  GiNaC::lst& list, char const* prefix);
    void replace_coefs_expression_recursive(GiNaC::ex& e, int& counter,
                                            std::vector<GiNaC::ex>& vars, GiNaC::lst& list,
                                            char const* prefix, int level, GiNaC::ex& result,
                                            GiNaC::ex factor);

    // --- LaTeX forms of coefficients -----------------------------------------
    bool sign(GiNaC::ex e);
    std::string factorize_latex(GiNaC::ex e);
    void factorize_latex(std::ostringstream& main, std::ostringstream& defs, GiNaC::ex e, int& n,
                         char const* P);
    void factorize_latex_simple(std::ostringstream& os, GiNaC::ex e);
    std::string factorize_latex_v1(GiNaC::ex e);
};

// printf-style formatting into a string of whatever length it needs.
std::string format_string(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat_string(const char* fmt, va_list ap);
// e in GiNaC's default output format, as the coefficient files hold it.
std::string plain_text(const GiNaC::ex& e);
