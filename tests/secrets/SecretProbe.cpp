// One call of the secret store in a process of its own, for the cases that need a fresh process: GLib
// keeps the first session bus a process reaches, so a test of "no bus" after one with a bus runs here.
//   secret_probe lookup|store|forget SERVER USER   (store reads the password from standard input)
// Prints the outcome's name on standard output and the detail on standard error; never the secret.
#include <iostream>
#include <iterator>
#include <string>

#include "platform/secrets/TSecretStore.h"

namespace {

const char* Name(ordelin::platform::TSecretOutcome outcome) {
    using ordelin::platform::TSecretOutcome;
    switch (outcome) {
    case TSecretOutcome::Found: return "Found";
    case TSecretOutcome::NotFound: return "NotFound";
    case TSecretOutcome::NoService: return "NoService";
    case TSecretOutcome::Failed: return "Failed";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: secret_probe lookup|store|forget SERVER USER\n";
        return 2;
    }
    const std::string what = argv[1], server = argv[2], user = argv[3];
    std::string detail;
    ordelin::platform::TSecretOutcome outcome;
    if (what == "lookup") {
        const auto found = ordelin::platform::LookupPassword(server, user);
        outcome = found.Outcome;
        detail = found.Detail;
    } else if (what == "store") {
        const std::string password{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        outcome = ordelin::platform::StorePassword(server, user, password, &detail);
    } else if (what == "forget") {
        outcome = ordelin::platform::ForgetPassword(server, user, &detail);
    } else {
        std::cerr << "unknown call " << what << "\n";
        return 2;
    }
    std::cout << Name(outcome) << "\n";
    std::cerr << detail << "\n";
    return 0;
}
