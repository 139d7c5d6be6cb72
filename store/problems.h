// Problems a program meets and works on past. Each is reported once, where it
// happens, and counted, so that a program that finished what it could still
// ends with a failure status.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace problems {

// "<program>: <path>: <reason>" on standard error, reason the system's text
// for err. The same line is written once however often it recurs (a blocked
// directory meets every writer below it); each time is counted.
void file(const std::string& path, int err);
void file(const std::string& path, const std::string& reason);
// "<program>: <text>" on standard error.
void message(const std::string& text);
// An error whose line the caller has written itself (a refused operation).
void count();

// The reason an exception gives, fit for a report line: its first line,
// without the routine that GiNaC puts in front ("power::eval(): division by
// zero" gives "division by zero").
std::string reason(const std::exception& e);
// The same for the exception being handled, whatever its type; call it
// inside a catch block only.
std::string current_reason();

// Every problem reported or counted since the start of the process.
long total();

// While a sink is set, every line written by file() and message() (without
// the program prefix) is also handed to it; a problem met inside the sink is
// not handed back to it.
using sink = std::function<void(const std::string&)>;
class SinkGuard {
  public:
    explicit SinkGuard(sink s);
    ~SinkGuard();
    SinkGuard(const SinkGuard&) = delete;
    SinkGuard& operator=(const SinkGuard&) = delete;

  private:
    sink previous_;
};

} // namespace problems
