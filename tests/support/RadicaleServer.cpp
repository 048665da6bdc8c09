/*
 * Runs a Radicale server as a child process and prepares one task collection on it. The
 * constructor writes the password file, starts the server and creates the collection over HTTP; if
 * that request fails, it stops the server again, so a running object has its collection. FPid is
 * the shared state: above zero it means a live child that Stop must still reap. The port and the
 * scratch folder outlive a Stop, so a later Start serves the same collections.
 */
#include "tests/support/RadicaleServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "taskstore/caldav/THttpClient.h"

namespace caldavtest {
namespace {

// Binding to port 0 lets the kernel pick an unused port, which getsockname reads back. The socket
// is closed before the server binds, so another process may take the port in between; Start copes
// by trying again. Returns 0 on failure.
int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

}  // namespace

RadicaleServer::RadicaleServer() {
    FFolder.Write("users", std::string(User) + ":" + Password + "\n");
    // Start has already filled FWhy when it fails.
    if (!Start()) return;
    caldav::THttpClient client(User, Password);
    caldav::THttpRequest make;
    make.Method = "MKCALENDAR";
    make.Url = ListUrl();
    make.Headers = {{"Content-Type", "application/xml; charset=utf-8"}};
    make.Body = R"(<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop>
<D:displayname>Задачи</D:displayname>
<C:supported-calendar-component-set><C:comp name="VTODO"/></C:supported-calendar-component-set>
</D:prop></D:set></C:mkcalendar>)";
    const caldav::THttpResponse r = client.Send(make);
    if (r.Fault != caldav::hfNone || r.Status != 201) {
        FWhy = "MKCALENDAR answered " + std::to_string(r.Status) + " " + r.Detail;
        Stop();
    }
}

RadicaleServer::~RadicaleServer() { Stop(); }

bool RadicaleServer::Start() {
    if (access("/usr/bin/python3", X_OK) != 0) {
        FWhy = "no /usr/bin/python3";
        return false;
    }
    for (int attempt = 0; attempt < 5 && FPid <= 0; ++attempt) {
        // The first attempt keeps a port from an earlier run, so URLs handed out before a Stop
        // stay valid; later attempts pick a new one in case the old one was taken.
        if (FPort == 0 || attempt > 0) FPort = FreeLoopbackPort();
        const std::string config =
            "[server]\nhosts = 127.0.0.1:" + std::to_string(FPort) +
            "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + FFolder.File("users") +
            "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " + FFolder.File("collections") +
            "\n[logging]\nlevel = warning\n";
        FFolder.Write("config", config);
        const std::string configPath = FFolder.File("config"), logPath = FFolder.File("log");
        const pid_t pid = fork();
        if (pid == 0) {
            // Radicale's output goes to a file the failing test can show.
            if (FILE* log = std::fopen(logPath.c_str(), "a")) {
                dup2(fileno(log), 1);
                dup2(fileno(log), 2);
            }
            execl("/usr/bin/python3", "python3", "-m", "radicale", "--config", configPath.c_str(), nullptr);
            // Reached only when execl fails; _exit ends the child without running the exit
            // handlers it inherited from the test process.
            _exit(127);
        }
        if (pid < 0) break;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool up = false, gone = false;
        while (!up && !gone && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            // A child that exits early is reaped here, so the wait ends at once and the kill below
            // is skipped for it.
            if (waitpid(pid, &status, WNOHANG) == pid)
                gone = true;
            else
                up = Accepts(FPort);
        }
        if (up) {
            FPid = pid;
        } else if (!gone) {
            kill(pid, SIGKILL);
            // Without this wait the killed child would stay a zombie.
            waitpid(pid, nullptr, 0);
        }
    }
    if (FPid <= 0) FWhy = "radicale did not start: " + FFolder.Read("log");
    return FPid > 0;
}

// Does nothing without a live child, so the destructor may follow an explicit Stop. Each path that
// ends the child reaps it and sets FPid to -1, so a reused process number is not signalled later.
void RadicaleServer::Stop() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

}  // namespace caldavtest
