// The memory part of a log line, separated from BASE::log so that its unit
// rule can be checked without controlling the process's resident size.
#pragma once

#include <cstdint>
#include <string>

// A byte count as the log shows it: up to 1024 bytes as bytes with a blank
// unit, up to 1048576 in kB ('k'), beyond that in MB ('M'), rounded down.
struct MemoryFigure {
    long number;
    char unit;
};
MemoryFigure memory_figure(int64_t bytes);

// "[mem:%7ld %cB peak:%7ld %cB] "; a resident size that could not be read
// shows as 0 with a blank unit.
std::string memory_part(bool resident_known, int64_t resident, int64_t peak);

// The resident size in bytes from the "VmRSS:" line of /proc/self/status;
// false when there is no such line.
bool resident_size(int64_t& bytes);
