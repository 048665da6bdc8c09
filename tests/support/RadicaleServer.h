#pragma once
// A real Radicale for the tests: its own storage folder and htpasswd user in a scratch folder, a free
// loopback port, started by the test and stopped (terminated, then killed) whatever happens.
#include <string>
#include <sys/types.h>

#include "tests/support/ScratchFolder.h"

namespace caldavtest {

class RadicaleServer {
public:
    static constexpr const char* User = "phone";
    static constexpr const char* Password = "s3cret-Пароль";

    RadicaleServer();
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Empty when the server could not start; Why() then says what went wrong.
    bool Running() const { return FPid > 0; }
    const std::string& Why() const { return FWhy; }
    int Port() const { return FPort; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    // The collection /phone/tasks/, made as a task list (VTODO only) by Start.
    std::string ListUrl() const { return BaseUrl() + "/" + User + "/tasks/"; }
    const testsupport::ScratchFolder& Folder() const { return FFolder; }

    void Stop();
    bool Start();

private:
    testsupport::ScratchFolder FFolder{"radicale"};
    pid_t FPid = -1;
    int FPort = 0;
    std::string FWhy;
};

}  // namespace caldavtest
