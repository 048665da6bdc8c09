#pragma once
// Two real local users of one group on a folder they share (mode 2775), for the tests that show what one
// member can do to another's saves there. Making users needs the administrator: the fixture skips with a
// line otherwise. The users, and any process still running as them, are removed whatever happens.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScratchFolderTest.h"
#include "tests/support/ToolRunner.h"

namespace testsupport {

inline int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A group and two members of it, made for one test and removed whatever happens.
class TwoUsers {
public:
    TwoUsers() {
        const std::string tag = std::to_string(::getpid());
        Group = "ordsg" + tag;
        First = "ordsa" + tag;
        Second = "ordsb" + tag;
        Remove();
        Made = Shell("groupadd " + Group + " && useradd -M -N -g " + Group + " -s /bin/sh " + First +
                     " && useradd -M -N -g " + Group + " -s /bin/sh " + Second) == 0;
    }
    ~TwoUsers() { Remove(); }
    TwoUsers(const TwoUsers&) = delete;
    TwoUsers& operator=(const TwoUsers&) = delete;

    std::string Group, First, Second;
    bool Made = false;

private:
    void Remove() const {
        // A stray process of theirs would keep userdel from removing them; only the test runs as them.
        Shell("pkill -KILL -u " + First + " >/dev/null 2>&1; pkill -KILL -u " + Second + " >/dev/null 2>&1; userdel " +
              First + " >/dev/null 2>&1; userdel " + Second + " >/dev/null 2>&1; groupdel " + Group +
              " >/dev/null 2>&1");
    }
};

class SharedFolderUsersTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "making users needs the administrator";
        Users = std::make_unique<TwoUsers>();
        if (!Users->Made) GTEST_SKIP() << "useradd did not make the test users";
        // The scratch folder is the administrator's; its members may pass through to the shared one.
        ::chmod(root.c_str(), 0711);
        Shared = P("shared");
        ASSERT_EQ(Shell("mkdir " + ShellQuote(Shared) + " && chgrp " + Users->Group + " " + ShellQuote(Shared) +
                        " && chmod 2775 " + ShellQuote(Shared)),
                  0);
    }
    void TearDown() override {
        for (const pid_t pid : FBackground) Stop(pid);
        FBackground.clear();
        Users.reset();
        ScratchFolderTest::TearDown();
    }

    // program run as user in the shared folder with the umask most systems give; its exit code. Its
    // output goes to the scratch files "out" and "err".
    int RunAs(const std::string& user, const std::string& program, const std::string& args,
              const std::string& environment = "") {
        const std::string command = "cd " + ShellQuote(Shared) + " && runuser -u " + user + " -- sh -c " +
                                    ShellQuote("umask 022; " + environment + " " + ShellQuote(program) + " " + args) +
                                    " >" + ShellQuote(P("out")) + " 2>" + ShellQuote(P("err"));
        return Shell(command);
    }

    // A Debian Python script run as user beside the test, in a process group of its own, ended after
    // seconds at the latest and in any case when the test ends; its standard output goes to outFile.
    pid_t StartAs(const std::string& user, const std::string& script, const std::vector<std::string>& args, int seconds,
                  const std::string& outFile) {
        std::vector<std::string> words = {"/usr/bin/timeout", "-s", "KILL", std::to_string(seconds),
                                          "runuser",          "-u", user,   "--",
                                          "/usr/bin/python3", "-c", script};
        words.insert(words.end(), args.begin(), args.end());
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            std::FILE* out = std::freopen(outFile.c_str(), "w", stdout);
            (void)out;
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid > 0) FBackground.push_back(pid);
        return pid;
    }

    // Waits for a process StartAs began; its exit code, or -1.
    int Wait(pid_t pid) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, 0);
        std::erase(FBackground, pid);
        return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Db() const { return Shared + "/Ordelin.dat"; }
    std::string Lock() const { return Shared + "/Ordelin.lock"; }

    std::unique_ptr<TwoUsers> Users;
    std::string Shared;

private:
    static void Stop(pid_t pid) {
        ::kill(-pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    std::vector<pid_t> FBackground;
};

}  // namespace testsupport

#endif
