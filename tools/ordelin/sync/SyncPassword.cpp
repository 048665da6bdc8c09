/*
 * Gets, stores and removes the password of a sync, turning each TSecretOutcome into a message and
 * an exit code. PasswordForRun reads the given file through ReadPasswordFile or else asks the
 * secret store. StoreSetupPassword and ForgetSyncPassword work on the store alone, under the same
 * server and user pair, so a password is found again only with the pair it was stored under.
 * Callers wipe the passwords they receive with WipeSecret.
 */
#include "sync/SyncPassword.h"

#include <string.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/secrets/TSecretStore.h"
#include "taskstore/TaskMessages.h"

namespace synctool {
namespace {

using ordelin::platform::TSecretOutcome;

// An empty detail adds nothing to the message; "timeout" becomes " (timeout)".
std::string InParentheses(const std::string& detail) { return detail.empty() ? "" : " (" + detail + ")"; }

}  // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path, std::ostream& err) {
    // A file others can read has given the password away already.
    struct stat st {};
    // stat follows symbolic links, so the type and mode judged are those of the target. Folders
    // and pipes are refused here.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        err << TaskMessages::SyncPasswordFileUnreadable(path) << '\n';
        return std::nullopt;
    }
    // Either read bit is enough to refuse: 0640 & 0044 leaves 0040, while 0600 leaves 0.
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        err << TaskMessages::SyncPasswordFileOpen(path) << '\n';
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string password;
    // Only the first line counts. An empty file fails here, but a file holding just a line break
    // gives an empty password.
    if (!in || !std::getline(in, password)) {
        err << TaskMessages::SyncPasswordFileUnreadable(path) << '\n';
        return std::nullopt;
    }
    // getline drops the '\n' only, so a file with CRLF line ends would otherwise add a '\r' to the
    // password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

TRunPassword PasswordForRun(const std::string& file, const std::string& server, const std::string& user,
                            std::ostream& err) {
    TRunPassword run;
    // A file that is refused ends the run with 1; the stored password is not tried in its place.
    if (!file.empty()) {
        run.Password = ReadPasswordFile(file, err);
        run.ExitCode = run.Password ? 0 : 1;
        return run;
    }
    ordelin::platform::TSecretLookup stored = ordelin::platform::LookupPassword(server, user);
    switch (stored.Outcome) {
    case TSecretOutcome::Found:
        run.Password = stored.Secret;
        // The secret has been copied into run, so this second copy can be wiped at once.
        WipeSecret(stored.Secret);
        return run;
    case TSecretOutcome::NotFound:
    case TSecretOutcome::NoService:
        // As without a secret service: the command line lacks the password.
        err << TaskMessages::SyncNeedsPasswordFile << '\n';
        run.ExitCode = 2;
        return run;
    case TSecretOutcome::Failed:
        err << TaskMessages::SyncSecretNotRead << InParentheses(stored.Detail) << '\n';
        run.ExitCode = 1;
        return run;
    }
    run.ExitCode = 1;
    return run;
}

int StoreSetupPassword(const std::string& server, const std::string& user, const std::string& password,
                       std::ostream& out, std::ostream& err) {
    std::string detail;
    // Found here means that the password was stored.
    switch (ordelin::platform::StorePassword(server, user, password, &detail)) {
    case TSecretOutcome::Found: out << TaskMessages::SyncPasswordStored << '\n'; return 0;
    case TSecretOutcome::NoService: err << TaskMessages::SyncNoSecretService << '\n'; return 1;
    case TSecretOutcome::NotFound:
    case TSecretOutcome::Failed: err << TaskMessages::SyncSecretNotStored << InParentheses(detail) << '\n'; return 1;
    }
    return 1;
}

int ForgetSyncPassword(const std::string& server, const std::string& user, std::ostream& out, std::ostream& err) {
    std::string detail;
    switch (ordelin::platform::ForgetPassword(server, user, &detail)) {
    case TSecretOutcome::Found: out << TaskMessages::SyncPasswordForgotten << '\n'; return 0;
    // Nothing to remove counts as success, so forgetting twice gives 0 both times.
    case TSecretOutcome::NotFound: out << TaskMessages::SyncNoStoredPassword << '\n'; return 0;
    case TSecretOutcome::NoService: err << TaskMessages::SyncNoSecretServiceToForget << '\n'; return 1;
    case TSecretOutcome::Failed: err << TaskMessages::SyncSecretNotForgotten << InParentheses(detail) << '\n'; return 1;
    }
    return 1;
}

void WipeSecret(std::string& secret) {
    // explicit_bzero is used because a plain memset before the string goes may be optimised away.
    // It must come before clear, which sets the size to 0 and would leave nothing to overwrite.
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace synctool
