// One call of the secret store in a process of its own, for the cases that need a fresh process: GLib
// keeps the first session bus a process reaches, so a test of "no bus" after one with a bus runs here.
//   secret_probe lookup|store|forget SERVER USER   (store reads the password from standard input)
//   secret_probe lock - -                          (locks the default keyring, as the desktop does)
// Prints the outcome's name on standard output and the detail on standard error; never the secret.
#include <iostream>
#include <iterator>
#include <string>

#include <libsecret/secret.h>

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

int Lock() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    SecretCollection* collection = service == nullptr
                                       ? nullptr
                                       : secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                          SECRET_COLLECTION_NONE, nullptr, &error);
    GList* locked = nullptr;
    if (collection != nullptr) {
        GList* objects = g_list_append(nullptr, collection);
        secret_service_lock_sync(service, objects, nullptr, &locked, &error);
        g_list_free(objects);
    }
    const bool done = error == nullptr && g_list_length(locked) == 1;
    if (error != nullptr) std::cerr << error->message << "\n";
    g_list_free_full(locked, g_object_unref);
    if (collection != nullptr) g_object_unref(collection);
    if (service != nullptr) g_object_unref(service);
    std::cout << (done ? "Locked" : "NotLocked") << "\n";
    return done ? 0 : 1;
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
    } else if (what == "lock") {
        return Lock();
    } else {
        std::cerr << "unknown call " << what << "\n";
        return 2;
    }
    std::cout << Name(outcome) << "\n";
    std::cerr << detail << "\n";
    return 0;
}
