#pragma once
// Runs the built ordelin as its own process in a folder, with standard input fed from memory or from a
// generator, and gives back its exit code, both output streams and its peak memory (from wait4), so a test
// sees what a user at a terminal or a script at a pipe sees.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct TToolRun {
    int Code = -1;
    std::string Out, Err;
    long PeakKilobytes = 0;
};

// Feeds standard input: called until it returns false or the tool closes its end.
using TInputFeed = std::function<bool(std::string& chunk)>;

inline std::string DrainFd(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

inline TToolRun RunTool(const std::string& folder, const std::vector<std::string>& args, const TInputFeed& feed = {},
                        const std::vector<std::string>& env = {}) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(ORDELIN_TOOL)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(ORDELIN_TOOL, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    TToolRun run;
    std::thread outReader([&] { run.Out = DrainFd(out[0]); });
    std::thread errReader([&] { run.Err = DrainFd(err[0]); });
    // A tool that stops reading closes its end: the write then fails with EPIPE, never a signal.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    std::string chunk;
    bool open = true;
    while (open && feed && feed(chunk)) {
        for (std::size_t done = 0; done < chunk.size();) {
            const ssize_t n = ::write(in[1], chunk.data() + done, chunk.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                open = false;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(in[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outReader.join();
    errReader.join();
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakKilobytes = usage.ru_maxrss;
    return run;
}

// Standard input holding text once.
inline TInputFeed InputOf(std::string text) {
    return [text = std::move(text), given = false](std::string& chunk) mutable {
        if (given) return false;
        chunk = text;
        given = true;
        return true;
    };
}

#endif
