#pragma once
// The CalDAV password kept where the desktop keeps secrets (the secret service over D-Bus through libsecret;
// the credential manager on Windows), so that it is never written in clear by us. Where there is no such
// service the caller asks for the password each time; it never falls back to a file.
// Outcomes: a lookup says Found (Secret holds it) or NotFound; a store says Found once the service holds the
// new password; a forget says Found when it removed one and NotFound when there was none. NoService: no
// secret service on this desktop (no session bus, nobody owns the service's name, or it did not answer in
// time). Failed: the service refused (a locked keyring, a prompt dismissed). Detail holds the service's own
// words for the last two, never the secret.
#include <string>

namespace ordelin::platform {
enum class TSecretOutcome { Found, NotFound, NoService, Failed };
struct TSecretLookup {
    TSecretOutcome Outcome = TSecretOutcome::NotFound;
    std::string Secret;
    std::string Detail;
};
// server: the CalDAV address as the user gave it; user: the login. One secret per (server, user).
TSecretLookup LookupPassword(const std::string& server, const std::string& user);
TSecretOutcome StorePassword(const std::string& server, const std::string& user, const std::string& password,
                             std::string* detail);
TSecretOutcome ForgetPassword(const std::string& server, const std::string& user, std::string* detail);
}  // namespace ordelin::platform
