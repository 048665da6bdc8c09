#pragma once
// A desktop's secret service of the test's own: a session bus (dbus-daemon with a configuration that
// starts nothing by itself) and, when asked, a real gnome-keyring-daemon on it, unlocked with a password
// on its standard input. HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR lie in a fresh scratch
// folder, so the keyring's files are the test's; both daemons are stopped (terminated, then killed) at the
// end, and die with the test process should it die first.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace secretstest {

class TSecretServiceSession {
public:
    enum TKind { BusOnly, BusAndKeyring };

    explicit TSecretServiceSession(TKind kind);
    ~TSecretServiceSession();
    TSecretServiceSession(const TSecretServiceSession&) = delete;
    TSecretServiceSession& operator=(const TSecretServiceSession&) = delete;

    // False when a daemon could not start; Why() then says what went wrong.
    bool Running() const { return FWhy.empty(); }
    const std::string& Why() const { return FWhy; }

    std::string BusAddress() const { return "unix:path=" + FFolder.File("run/bus"); }
    std::string Root() const { return FFolder.Path(); }
    // Where gnome-keyring keeps its keyrings.
    std::string KeyringFolder() const { return FFolder.File("data/keyrings"); }
    // The variables a program needs to find this session (and its files) instead of the machine's.
    std::vector<std::pair<std::string, std::string>> Environment() const;
    // Sets them in this process, before anything here has spoken to a bus.
    void Enter() const;

private:
    bool StartBus();
    bool StartKeyring();
    void Stop(pid_t& pid);

    testsupport::ScratchFolder FFolder{"secrets"};
    pid_t FBus = -1;
    pid_t FKeyring = -1;
    std::string FWhy;
};

}  // namespace secretstest
