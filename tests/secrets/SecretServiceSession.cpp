/*
 * Runs a private D-Bus session bus, and on request a GNOME keyring on it, as child processes with
 * their data and logs in one folder. The constructor makes the folders, then starts the bus, then
 * the keyring, which needs a bus that already answers. Each start polls until the daemon serves
 * requests; when it does not, the reason goes into FWhy. Enter gives the calling process the same
 * variables as the daemons, and the destructor stops the keyring before its bus.
 */
#include "tests/secrets/SecretServiceSession.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace secretstest {
namespace {

constexpr const char* KeyringPassword = "keyring-of-the-test";

// Runs argv with the session's variables, its output into log; input, when not -1, becomes its standard
// input. The child dies with the test process.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& log, int input) {
    const pid_t pid = fork();
    // The parent gets the pid, or -1 when fork failed, so callers test for a value above 0. A
    // failed execv shows only later, as a child that has ended.
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (FILE* out = std::fopen(log.c_str(), "a")) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
    }
    // The copy made by dup2 lacks the close-on-exec flag, so standard input survives execv while
    // the pipe's own descriptors close.
    if (input >= 0) dup2(input, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit skips the exit handlers and stream buffers the child copied from the test process.
    _exit(127);
}

// Asking also reaps: waitpid gives 0 at once while the child runs, and its pid when it has ended.
bool Gone(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// A private connection, so that GLib's shared one (which the code under test takes) is left unmade.
GDBusConnection* Connect(const std::string& address) {
    // The message bus flag makes GLib register with the bus, without which calls are not routed.
    // Null means no connection; otherwise the caller releases the reference.
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

bool NameOwned(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

// Whether the keyring has made its login collection the default one: the name is taken before that, and a
// store made in between would find no collection to go into.
bool DefaultCollectionReady(GDBusConnection* bus) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
        g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply == nullptr) return false;
    const gchar* path = nullptr;
    // The & borrows the string from the reply, so the comparison must come before the unref. An
    // alias without a collection reads as "/".
    g_variant_get(reply, "(&o)", &path);
    const bool ready = path != nullptr && std::string(path) != "/";
    g_variant_unref(reply);
    return ready;
}

// Polls every 50 ms for up to 20 seconds and gives up early when the process ends. The limit is
// checked only between rounds, so a ready that blocks on a bus call can overrun it.
template <class Ready>
bool WaitFor(pid_t pid, Ready ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        if (Gone(pid)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

TSecretServiceSession::TSecretServiceSession(TKind kind) {
    for (const char* folder : {"home", "data", "config", "run", "services"}) mkdir(FFolder.File(folder).c_str(), 0700);
    if (!StartBus()) return;
    if (kind == BusAndKeyring) StartKeyring();
}

TSecretServiceSession::~TSecretServiceSession() {
    Stop(FKeyring);
    Stop(FBus);
}

std::vector<std::pair<std::string, std::string>> TSecretServiceSession::Environment() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", BusAddress()},
            {"HOME", FFolder.File("home")},
            {"XDG_DATA_HOME", FFolder.File("data")},
            {"XDG_CONFIG_HOME", FFolder.File("config")},
            {"XDG_RUNTIME_DIR", FFolder.File("run")}};
}

// Nothing here restores the old values. Call it before the process first takes GLib's shared
// session bus, which stays with the address it first reached.
void TSecretServiceSession::Enter() const {
    for (const auto& [name, value] : Environment()) setenv(name.c_str(), value.c_str(), 1);
}

bool TSecretServiceSession::StartBus() {
    // No service folder of the machine's: a name nobody owns stays unowned, as on a desktop without one.
    FFolder.Write("bus.conf", R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>)" + BusAddress() + R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" + FFolder.File("services") +
                                  R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    if (access("/usr/bin/dbus-daemon", X_OK) != 0) {
        FWhy = "no /usr/bin/dbus-daemon";
        return false;
    }
    // With --nofork the daemon remains the spawned child, so the pid kept here is the one to wait
    // for and to stop.
    FBus = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + FFolder.File("bus.conf"), "--nofork", "--nopidfile"},
                 Environment(), FFolder.File("bus.log"), -1);
    const bool up = FBus > 0 && WaitFor(FBus, [this] {
                        GDBusConnection* bus = Connect(BusAddress());
                        if (bus == nullptr) return false;
                        g_object_unref(bus);
                        return true;
                    });
    if (!up) {
        FWhy = "dbus-daemon did not start: " + FFolder.Read("bus.log");
        Stop(FBus);
    }
    return up;
}

bool TSecretServiceSession::StartKeyring() {
    if (access("/usr/bin/gnome-keyring-daemon", X_OK) != 0) {
        FWhy = "no /usr/bin/gnome-keyring-daemon";
        return false;
    }
    int pipeEnds[2];
    // Without O_CLOEXEC the daemon would inherit the write end too, and its input would never end.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        FWhy = "no pipe for the keyring's password";
        return false;
    }
    FKeyring = Spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                     Environment(), FFolder.File("keyring.log"), pipeEnds[0]);
    close(pipeEnds[0]);
    // The password, then the end of the input: --unlock reads up to it.
    const std::string password = KeyringPassword;
    const bool written = write(pipeEnds[1], password.data(), password.size()) == ssize_t(password.size());
    close(pipeEnds[1]);
    GDBusConnection* bus = Connect(BusAddress());
    // The tests run left to right, so polling begins only with the password written, a child
    // running and a connection made. The name is asked for before the alias, which only its owner
    // can answer.
    const bool up = written && FKeyring > 0 && bus != nullptr && WaitFor(FKeyring, [bus] {
                        return NameOwned(bus, "org.freedesktop.secrets") && DefaultCollectionReady(bus);
                    });
    if (bus != nullptr) g_object_unref(bus);
    if (!up) {
        FWhy = "gnome-keyring-daemon did not start: " + FFolder.Read("keyring.log");
        Stop(FKeyring);
    }
    return up;
}

// SIGTERM gets five seconds to work, then SIGKILL and a blocking wait finish the job. Setting pid
// to -1 makes a later call, such as the destructor's, do nothing. The guard also matters for a
// failed fork: kill with -1 would signal every process the user may signal.
void TSecretServiceSession::Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (Gone(pid)) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace secretstest
