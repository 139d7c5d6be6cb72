// Checked file-system operations of the writers and readers. Every failure is
// reported through problems:: as "<path>: <reason>" and returned as false.
#pragma once

#include <cstddef>
#include <string>

namespace file_io {

// Creates dir with mode 0777 unless a directory of that name exists already.
bool make_directory(const std::string& dir);

// Writes text as the whole content of path: into a fresh temporary file in the
// same directory (a dot name, so that no reader looks at it), renamed over
// path only once the write and the close succeeded. A reader, or a second
// writer, sees the old file or the new one, never a part. On failure path
// keeps what it held and no temporary file is left. A regular file replaced
// keeps its permissions; a new one gets those of an ordinary create.
bool write_whole_file(const std::string& path, const std::string& text);

// Appends line (which ends with its line end) to path, creating it; a write
// that stops short is cut back, so the file only ever holds whole lines.
bool append_line(const std::string& path, const std::string& line);

// What a name is, without following a last symbolic link: absent only when
// nothing of that name exists (ENOENT); unusable when it cannot be told
// (err holds the reason).
enum class Entry { absent, present, unusable };
Entry entry(const std::string& path, int& err);

// True for a directory, also behind a symbolic link; otherwise reason holds
// why the name is not one.
bool is_directory(const std::string& path, std::string& reason);

// Where a directory is expected: absent when nothing of that name exists,
// present for a directory, unusable for anything else (reason says why).
Entry directory(const std::string& path, std::string& reason);

// Removes the file path; a name that does not exist is no failure. A
// directory of that name is left alone and reported.
bool remove_file(const std::string& path);

// The whole content of the regular file path, at most max_bytes of it. A
// FIFO or device is refused without being opened in a way that could block;
// a dangling or looping link, a directory, an unreadable or larger file each
// give false with the reason. Nothing is reported.
bool read_small_file(const std::string& path, size_t max_bytes, std::string& text,
                     std::string& reason);

} // namespace file_io
