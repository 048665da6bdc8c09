/*
 * Relays TCP connections between a loopback port and the server, pausing before each answer. One
 * thread accepts clients and gives each its own relay thread, which shuttles bytes both ways until
 * a side closes or FStop is set. The threads poll with short timeouts, so they notice FStop
 * without being woken.
 */
#include "tests/support/StallProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace caldavtest {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// send may take only part of the data, so the rest is retried. MSG_NOSIGNAL turns a closed peer
// into an error return instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

StallProxy::StallProxy(int serverPort, int delayMs) : FServerPort(serverPort), FDelayMs(delayMs) {
    FListen = socket(AF_INET, SOCK_STREAM, 0);
    if (FListen < 0) return;
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(FListen, 16) != 0 ||
        getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(FListen);
        FListen = -1;
        return;
    }
    FPort = ntohs(a.sin_port);
    FAcceptor = std::thread([this] { Accept(); });
}

// The order matters: once the acceptor is joined no new relay can appear, and the listening socket
// is closed only after its last user has ended.
StallProxy::~StallProxy() {
    FStop = true;
    if (FAcceptor.joinable()) FAcceptor.join();
    std::vector<std::thread> relays;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        relays.swap(FRelays);
    }
    for (std::thread& t : relays) t.join();
    if (FListen >= 0) close(FListen);
}

void StallProxy::Accept() {
    while (!FStop) {
        pollfd p{FListen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int client = accept(FListen, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(FMutex);
        FRelays.emplace_back([this, client] { Relay(client); });
    }
}

void StallProxy::Relay(int client) {
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(FServerPort);
    if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        if (server >= 0) close(server);
        close(client);
        return;
    }
    // An answer begins with the first bytes from the server after bytes from the client.
    bool asked = false;
    char buffer[16384];
    while (!FStop) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(p, 2, 50) <= 0) continue;
        // Any event counts, hang-ups and errors too: recv then returns zero or less and the relay
        // ends.
        if (p[0].revents) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(server, buffer, n)) break;
            asked = true;
        }
        if (p[1].revents) {
            if (asked) {
                // Cleared so that only the first chunk of an answer waits: a 40000-byte answer
                // needs at least three reads of this buffer but adds one stall.
                asked = false;
                ++FStalls;
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(FDelayMs);
                // Sleeping in 10 ms steps lets the destructor cut a long delay short.
                while (!FStop && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const ssize_t n = recv(server, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(client, buffer, n)) break;
        }
    }
    close(server);
    close(client);
}

}  // namespace caldavtest
