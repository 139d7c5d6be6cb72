// What the mains of the report tools share: the timed call and the one place
// where an error becomes "program: what" on standard error.
#pragma once

#include <chrono>
#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/problems.h"

// Problems a report met while it went on with the rest of its work, thrown
// once at its end: one line per problem.
class report_failure : public std::runtime_error {
  public:
    explicit report_failure(const std::vector<std::string>& problems)
        : std::runtime_error(join(problems)) {}

  private:
    static std::string join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += (text.empty() ? "" : "\n") + l;
        return text;
    }
};

// Runs report(), then writes a line end and "<ms> milliseconds" to standard
// output, whatever became of it. 0 on success. Any error: each of its lines
// as "program: line" on standard error, 1. A problem reported where it
// happened (a file that could not be read or written) fails the run the same
// way.
template <class F> int run_timed(const char* program, F&& report) {
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    try {
        report();
    } catch (const report_failure& e) {
        failure = e.what();
    } catch (...) {
        failure = problems::current_reason();
    }
    const auto end = std::chrono::steady_clock::now();
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    std::cout << "\n" << ns / 1000000 << " milliseconds\n";
    std::cout.flush();
    std::istringstream lines(failure);
    std::string line;
    while (std::getline(lines, line))
        std::cerr << program << ": " << line << "\n";
    return failure.empty() && problems::total() == 0 ? 0 : 1;
}
