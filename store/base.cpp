// BASE: log line, elapsed time, strings and file markers.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include "store/base.h"
#include "store/file_io.h"
#include "store/log_line.h"
#include "store/problems.h"

// The text is formatted twice: the first pass writes nothing and gives the length. It runs on a
// copy because reading arguments uses up a va_list, and the second pass needs ap from its start. A
// format error (negative n) and an empty result both return an empty string.
std::string vformat_string(const char* fmt, va_list ap) {
    va_list probe;
    va_copy(probe, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, probe);
    va_end(probe);
    if (n <= 0)
        return std::string();
    // The extra byte is for the terminator that vsnprintf writes, and the resize drops it again:
    // "ab" gives n = 2, a buffer of 3 and a string of size 2.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), fmt, ap);
    out.resize(size_t(n));
    return out;
}

std::string format_string(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string out = vformat_string(fmt, ap);
    va_end(ap);
    return out;
}

// The unit changes just above a power, and division truncates: 1024 stays 1024 ' ', 1025 becomes 1
// 'k', 1048576 is 1024 'k' and 1048577 is 1 'M'.
MemoryFigure memory_figure(int64_t bytes) {
    if (bytes <= 1024)
        return {long(bytes), ' '};
    if (bytes <= 1048576)
        return {long(bytes / 1024), 'k'};
    return {long(bytes / 1048576), 'M'};
}

std::string memory_part(bool resident_known, int64_t resident, int64_t peak) {
    const MemoryFigure r = resident_known ? memory_figure(resident) : MemoryFigure{0, ' '};
    const MemoryFigure p = memory_figure(peak);
    return format_string("[mem:%7ld %cB peak:%7ld %cB] ", r.number, r.unit, p.number, p.unit);
}

// On false, bytes keeps the caller's value. getline allocates and enlarges one buffer for all
// lines, so it is freed once, after the loop.
bool resident_size(int64_t& bytes) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return false;
    // Lines are read whole, however long, so a "VmRSS:" is only ever
    // recognised at the start of a line.
    char* line = nullptr;
    size_t cap = 0;
    bool found = false;
    while (getline(&line, &cap, f) != -1) {
        if (std::strncmp(line, "VmRSS:", 6) != 0)
            continue;
        const char* p = line + 6;
        while (*p && !std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        // The figure is in units of 1024 bytes: "VmRSS:   2048 kB" gives kb = 2048 and bytes =
        // 2097152.
        int64_t kb = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            kb = 10 * kb + (*p - '0');
        bytes = kb * 1024;
        found = true;
        break;
    }
    std::free(line);
    std::fclose(f);
    return found;
}

namespace {

int64_t now_nanoseconds() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string elapsed_text(long start) {
    char buf[BASE::timestamp_size];
    BASE::timestamp(buf, start);
    return buf;
}

} // namespace

BASE::BASE() : report_memory(true), peak_memory(0), start_time(0) {
    out_dir[0] = '\0';
}

// localtime_r and mktime take the start second to local time and back, and the difference from now
// is kept in milliseconds: 12345 ms prints as 12.3 in a field 13 wide.
void BASE::timestamp(char* buf, long start) {
    time_t s = time_t(start);
    struct tm broken;
    localtime_r(&s, &broken);
    const int64_t back = int64_t(mktime(&broken));
    const int32_t elapsed_ms = int32_t((now_nanoseconds() - back * 1000000000) / 1000000);
    std::snprintf(buf, timestamp_size, "[%13.1fs] ", elapsed_ms / 1000.0);
}

std::string BASE::log_prefix() {
    if (start_time == 0)
        start_time = now_nanoseconds() / 1000000000;
    std::string prefix = elapsed_text(long(start_time));
    if (report_memory) {
        // Free heap memory goes back to the system first, so the resident size read next does not
        // count it. The peak is the largest of these readings, so a rise and fall between two log
        // lines goes unnoticed.
        malloc_trim(0);
        int64_t r = 0;
        const bool known = resident_size(r);
        if (known && r > peak_memory)
            peak_memory = r;
        prefix += memory_part(known, r, peak_memory);
    }
    return prefix;
}

bool BASE::append_to_log_file(const std::string& line) {
    // The directory's and the file's failures are reported once each
    // (problems:: writes a recurring line once), not for every line.
    if (!file_io::make_directory(out_dir))
        return false;
    // The process id in the name gives processes that share out_dir separate log files.
    return file_io::append_line(format_string("%s/log_%d", out_dir, int(getpid())), line);
}

void BASE::log(const char* fmt, ...) {
    const std::string prefix = log_prefix();
    va_list ap;
    va_start(ap, fmt);
    const std::string message = vformat_string(fmt, ap);
    va_end(ap);

    // The line is complete before it is written, so file and standard output get the same text.
    // fwrite takes it as plain bytes; a '%' in the message is not read as a format again.
    const std::string line = prefix + message + "\n";
    append_to_log_file(line);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

bool BASE::log_to_file(const std::string& message) {
    return append_to_log_file(log_prefix() + message + "\n");
}

std::string BASE::ReplaceString(std::string subject, const std::string& search,
                                const std::string& replace) {
    // An empty search string is found at any position, so the loop below would not end.
    if (search.empty())
        return subject;
    size_t pos = 0;
    while ((pos = subject.find(search, pos)) != std::string::npos) {
        subject.replace(pos, search.length(), replace);
        // The search resumes behind the inserted text, so a replacement containing the search
        // string is not replaced again: "a" to "aa" turns "aba" into "aabaa".
        pos += replace.length();
    }
    return subject;
}

// Directories count as well, and a path that stat cannot reach for whatever reason counts as
// absent.
bool BASE::file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool BASE::mark_exists(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    return file_exists(name);
}

void BASE::create_mark(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    if (file_exists(name))
        return;
    const int fd = open(name.c_str(), O_CREAT | O_RDWR, 0666);
    if (fd >= 0)
        close(fd);
}

// False means that this process read its own id back from the marker; true means that the marker
// was there before, holds another id, or could not be written or read.
bool BASE::mark(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string name = vformat_string(fmt, ap);
    va_end(ap);
    if (file_exists(name))
        return true;
    const int pid = int(getpid());
    FILE* f = std::fopen(name.c_str(), "w");
    if (!f)
        return true; // not claimed: the marker cannot be written
    std::fprintf(f, "%d\n", pid);
    std::fclose(f);
    usleep(5000);
    f = std::fopen(name.c_str(), "r");
    if (!f)
        return true;
    int owner = 0;
    const bool read = std::fscanf(f, "%d", &owner) == 1;
    std::fclose(f);
    return !read || owner != pid;
}

bool BASE::set_out_dir(const std::string& dir) {
    // The comparison keeps room for the terminator: 1023 characters fit and 1024 are refused. The
    // copy of size + 1 bytes below includes it.
    if (dir.size() >= sizeof(out_dir)) {
        problems::message(format_string(
            "BASE::set_out_dir(): directory name of %zu characters exceeds the limit of %zu; "
            "kept \"%s\"",
            dir.size(), sizeof(out_dir) - 1, out_dir));
        return false;
    }
    std::memcpy(out_dir, dir.c_str(), dir.size() + 1);
    return true;
}
