// Small helpers shared by the tests that write files or run programs.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

// A fresh directory under /tmp, removed with the object.
struct TempDir {
    std::string path;
    explicit TempDir(const char* stem = "quarnel_test") {
        std::string tmpl = std::string("/tmp/") + stem + "_XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// A fresh directory to run in, entered for the life of the object.
struct RunHere : TempDir {
    std::string old = std::filesystem::current_path().string();
    explicit RunHere(const char* stem = "quarnel_run") : TempDir(stem) {
        std::filesystem::current_path(path);
    }
    ~RunHere() { std::filesystem::current_path(old); }
};

// The whole file, "" when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// What a program run printed and how it ended.
struct RunResult {
    int status;
    std::string out, err;
};

// Runs program with args (already quoted as the shell needs) in the working
// directory.
inline RunResult run_program(const std::string& program, const std::string& args) {
    const std::string cmd = "'" + program + "' " + args + " >run.out 2>run.err";
    const int raw = std::system(cmd.c_str());
    RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file("run.out"), read_file("run.err")};
    std::filesystem::remove("run.out");
    std::filesystem::remove("run.err");
    return r;
}

// How a function run in a child process ended, and what it wrote to standard
// error.
struct ChildResult {
    int status; // the function's result, -1 when the child did not exit
    std::string err;
};

// Runs f in a forked child, its result the child's exit status. With a
// file_size_limit the child's files may not grow beyond that many bytes, as on
// a full disk: SIGXFSZ is ignored, so a write fails (EFBIG) instead of ending
// the process. Standard error comes back through a pipe, which the limit does
// not touch.
inline ChildResult run_in_child(const std::function<int()>& f, long file_size_limit = -1) {
    int fds[2];
    if (pipe(fds) != 0)
        return {-1, "pipe failed"};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        if (file_size_limit >= 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit r{rlim_t(file_size_limit), rlim_t(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        const int status = f();
        std::fflush(nullptr);
        _exit(status);
    }
    close(fds[1]);
    ChildResult r{-1, ""};
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        r.err.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}
