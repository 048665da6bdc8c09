#pragma once
// Where ordelin sync takes the CalDAV password from, and where setup puts it: a file only its owner may
// read, given for the run, or else the desktop's secret service, which "sync setup --password-file"
// fills and "sync forget" empties. Never a file of ours: without a secret service the password comes
// with each run. The secret is keyed by the address and user as the user gave them.
#include <optional>
#include <ostream>
#include <string>

namespace synctool {

// The password from its file; refused (told on err) when others may read it or it cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& path, std::ostream& err);

struct TRunPassword {
    std::optional<std::string> Password;  // none: told on err why, and the exit code is ExitCode
    int ExitCode = 0;
};
// For a run: from the file when one is given, else the one stored for (server, user).
TRunPassword PasswordForRun(const std::string& file, const std::string& server, const std::string& user,
                            std::ostream& err);

// setup --password-file: the password into the secret service. The exit code: 0 stored, 1 not.
int StoreSetupPassword(const std::string& server, const std::string& user, const std::string& password,
                       std::ostream& out, std::ostream& err);
// sync forget: the stored password removed. The exit code: 0 removed or none there, 1 the service failed.
int ForgetSyncPassword(const std::string& server, const std::string& user, std::ostream& out, std::ostream& err);

// Overwrites a copy of the secret we hold before it goes.
void WipeSecret(std::string& secret);

}  // namespace synctool
