#pragma once
// A slow network in front of a real server: a loopback TCP relay that holds each answer back for a while
// before passing it on, so a test sees what the window does while a sync waits on the server. It only
// delays; every byte goes through unchanged. Stopped, its threads joined, whatever happens.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace caldavtest {

class StallProxy {
public:
    // Relays 127.0.0.1:Port() to 127.0.0.1:serverPort, each answer delayed by delayMs.
    StallProxy(int serverPort, int delayMs);
    ~StallProxy();
    StallProxy(const StallProxy&) = delete;
    StallProxy& operator=(const StallProxy&) = delete;

    bool Running() const { return FListen >= 0; }
    int Port() const { return FPort; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    // Answers held back so far.
    int Stalls() const { return FStalls.load(); }

private:
    void Accept();
    void Relay(int client);

    int FServerPort;
    int FDelayMs;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FStalls{0};
    std::mutex FMutex;
    std::vector<std::thread> FRelays;
    std::thread FAcceptor;
};

}  // namespace caldavtest
