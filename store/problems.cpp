/*
 * Prints problems to standard error and keeps the process-wide count, the path lines already
 * printed and the current sink. file() lets a line through to report() once and only counts its
 * repeats, while message() prints each time.
 */
#include "store/problems.h"

#include <errno.h>

#include <cstring>
#include <iostream>
#include <new>
#include <set>
#include <utility>

namespace problems {

namespace {

long counted = 0;
sink current_sink;
bool in_sink = false;
std::set<std::string> reported_lines;

void report(const std::string& line) {
    ++counted;
    std::cout.flush(); // keep stdout's progress lines ahead of the message
    std::cerr << program_invocation_short_name << ": " << line << "\n";
    // The flag keeps a sink that itself reports a problem from being called again without end;
    // that problem is still printed and counted.
    if (current_sink && !in_sink) {
        in_sink = true;
        current_sink(line);
        in_sink = false;
    }
}

} // namespace

void file(const std::string& path, int err) {
    file(path, std::strerror(err));
}

void file(const std::string& path, const std::string& reason) {
    const std::string line = path + ": " + reason;
    if (!reported_lines.insert(line).second) {
        ++counted;
        return;
    }
    report(line);
}

void message(const std::string& text) {
    report(text);
}

void count() {
    ++counted;
}

std::string reason(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "out of memory";
    std::string msg = e.what();
    const size_t end = msg.find('\n');
    if (end != std::string::npos)
        msg.erase(end);
    const size_t routine = msg.find("(): ");
    // Cut only when no blank comes before "(): ", so that ordinary prose holding those characters
    // stays whole.
    if (routine != std::string::npos && msg.find(' ') > routine)
        msg.erase(0, routine + 4);
    return msg;
}

std::string current_reason() {
    try {
        throw;
    } catch (const std::exception& e) {
        return reason(e);
    } catch (...) {
        return "unknown error";
    }
}

long total() {
    return counted;
}

// The earlier sink is kept and comes back in the destructor, so guards must end in reverse order.
SinkGuard::SinkGuard(sink s) : previous_(std::move(current_sink)) {
    current_sink = std::move(s);
}

SinkGuard::~SinkGuard() {
    current_sink = std::move(previous_);
}

} // namespace problems
