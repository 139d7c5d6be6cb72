/*
 * Wraps POSIX file calls so that a failure comes back as false or an Entry value together with a
 * reason. The functions that change the disk pass that reason to problems::file; is_directory,
 * directory and read_small_file only look, and hand it to the caller. Both writers push their
 * bytes through write_all, and make_directory and directory rest on is_directory. errno is copied
 * or used before another call can overwrite it, an order that edits have to keep.
 */
#include "store/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "store/problems.h"

namespace file_io {

namespace {

// The mode an ordinary create would give: 0666 less the process's umask.
mode_t new_file_mode() {
    // The umask can only be read by setting it, so it is put back at once. This runs on the first
    // call only; a umask changed later is not noticed. A umask of 022 gives 0644.
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// The permissions of the regular file that path names, or those of a new file.
mode_t replacement_mode(const std::string& path) {
    struct stat st;
    // lstat, because the rename replaces a symbolic link itself, not its target: a link at path
    // therefore counts as a new file. The mask drops the setuid, setgid and sticky bits.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    return new_file_mode();
}

bool write_all(int fd, const char* data, size_t size) {
    // One write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped. A size of 0 succeeds without a call.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) { // no progress and no reason: take it as a full disk
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(mode))
        return "not a regular file (a FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "not a regular file (a device)";
    if (S_ISSOCK(mode))
        return "not a regular file (a socket)";
    return "not a regular file";
}

// Reason for a name that lstat finds but stat does not.
std::string unfollowable(const std::string& path, int err) {
    struct stat st;
    // ENOENT for a link that lstat still finds means that its target is missing. Other errors,
    // such as a loop of links, keep the system's text.
    if (err == ENOENT && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "dangling symbolic link";
    return std::strerror(err);
}

} // namespace

bool make_directory(const std::string& dir) {
    // Creating first and looking only after EEXIST leaves no gap in which another process could
    // make the directory between a check and the creation.
    if (mkdir(dir.c_str(), 0777) == 0)
        return true;
    const int err = errno;
    std::string reason;
    // EEXIST is also what a plain file of that name gives; is_directory tells the two apart and
    // fills reason for the report.
    if (err == EEXIST && is_directory(dir, reason))
        return true;
    problems::file(dir, err == EEXIST ? reason : std::strerror(err));
    return false;
}

bool write_whole_file(const std::string& path, const std::string& text) {
    // "out/a.txt" splits into "out/" and "a.txt", which gives the template "out/.a.txt.XXXXXX";
    // without a slash the current directory is used. Staying in path's directory keeps the rename
    // within one file system, where it is atomic.
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = dir + "." + base + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        problems::file(path, errno);
        return false;
    }
    // mkostemp creates the file with mode 0600, hence the fchmod. err is taken before close can
    // change errno, and is used only when ok is false.
    bool ok = fchmod(fd, replacement_mode(path)) == 0 && write_all(fd, text.data(), text.size());
    int err = errno;
    // close can report a write error that was delayed, so it has to come before the rename. An
    // earlier failure keeps its own reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        problems::file(path, err);
    }
    return ok;
}

bool append_line(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        problems::file(path, errno);
        return false;
    }
    struct stat before;
    // The size before the write is what a failed append is cut back to; without it nothing is cut.
    const bool sized = fstat(fd, &before) == 0;
    bool ok = write_all(fd, line.data(), line.size());
    int err = errno;
    if (!ok && sized) {
        const int cut = ftruncate(fd, before.st_size); // the reason stays the write's
        (void)cut;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        problems::file(path, err);
    return ok;
}

Entry entry(const std::string& path, int& err) {
    struct stat st;
    // err is set only when lstat fails. A dangling link counts as present, since the name itself
    // exists.
    if (lstat(path.c_str(), &st) == 0)
        return Entry::present;
    err = errno;
    return err == ENOENT ? Entry::absent : Entry::unusable;
}

bool is_directory(const std::string& path, std::string& reason) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        reason = unfollowable(path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode))
        return true;
    reason = std::strerror(ENOTDIR);
    return false;
}

Entry directory(const std::string& path, std::string& reason) {
    int err = 0;
    // An unusable name also goes on to is_directory, which supplies the reason. A dangling link is
    // present to entry() but no directory, so it ends as unusable.
    if (entry(path, err) == Entry::absent)
        return Entry::absent;
    return is_directory(path, reason) ? Entry::present : Entry::unusable;
}

bool remove_file(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) // nothing of that name can exist
            return true;
        problems::file(path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        problems::file(path, EISDIR);
        return false;
    }
    // ENOENT here means that the name vanished after the lstat, which is the result wanted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        problems::file(path, errno);
        return false;
    }
    return true;
}

bool read_small_file(const std::string& path, size_t max_bytes, std::string& text,
                     std::string& reason) {
    text.clear();
    // Look first, so that a FIFO or device is never opened at all.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        reason = unfollowable(path, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = kind_of(st.st_mode);
        return false;
    }
    // O_NONBLOCK: should the name have been swapped for a FIFO meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = unfollowable(path, errno);
        return false;
    }
    // The checks are repeated on the open descriptor, because the name may have come to mean
    // another file since the stat.
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) {
        ok = false;
        reason = kind_of(st.st_mode);
    } else if (uintmax_t(st.st_size) > max_bytes) {
        ok = false;
        reason = "larger than " + std::to_string(max_bytes) + " bytes";
    }
    // Read in pieces up to one byte past the bound: the buffer grows with
    // the file, not with the bound, and a file that grew meanwhile is caught.
    char piece[65536];
    while (ok && text.size() <= max_bytes) {
        // With max_bytes = 10, a file of 10 bytes is followed by a request for 1 more, which
        // returns 0 and ends the loop; a file that grew to 11 reaches size 11 and is refused
        // below.
        const ssize_t n = ::read(fd, piece, std::min(sizeof piece, max_bytes + 1 - text.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            reason = std::strerror(errno);
        } else if (n == 0) {
            break;
        } else {
            text.append(piece, size_t(n));
        }
    }
    ::close(fd);
    if (ok && text.size() > max_bytes) {
        ok = false;
        reason = "larger than " + std::to_string(max_bytes) + " bytes";
    }
    if (!ok)
        text.clear();
    return ok;
}

} // namespace file_io
