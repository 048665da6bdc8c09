// One body per platform: the desktop's secret service through libsecret on POSIX, the credential manager
// on Windows. Neither ever writes the secret anywhere of ours; buffers of ours that held it are wiped.
#include "platform/secrets/TSecretStore.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincred.h>

#include "platform/WideText.h"

namespace ordelin::platform {
namespace {

// One generic credential per (server, user); the name is what the credential manager's list shows.
std::wstring TargetName(const std::string& server, const std::string& user) {
    return ToWide("Ordelin CalDAV " + user + "@" + server);
}

std::string SystemWords(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = n != 0 ? FromWide(std::wstring_view(text, n)) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
    return words + " (" + std::to_string(code) + ")";
}

// No credential manager for this logon session (a service account, a network logon): ask each time.
bool NoManager(DWORD code) { return code == ERROR_NO_SUCH_LOGON_SESSION; }

TSecretOutcome Fail(DWORD code, std::string* detail) {
    if (detail != nullptr) *detail = SystemWords(code);
    return NoManager(code) ? TSecretOutcome::NoService : TSecretOutcome::Failed;
}

}  // namespace

TSecretLookup LookupPassword(const std::string& server, const std::string& user) {
    TSecretLookup result;
    const std::wstring target = TargetName(server, user);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        const DWORD code = GetLastError();
        if (code == ERROR_NOT_FOUND) return result;
        result.Outcome = Fail(code, &result.Detail);
        return result;
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(credential->CredentialBlob);
    result.Secret = FromWide(std::wstring_view(wide, credential->CredentialBlobSize / sizeof(wchar_t)));
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    result.Outcome = TSecretOutcome::Found;
    return result;
}

TSecretOutcome StorePassword(const std::string& server, const std::string& user, const std::string& password,
                             std::string* detail) {
    std::wstring target = TargetName(server, user);
    std::wstring login = ToWide(user);
    std::wstring secret = ToWide(password);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = login.data();
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size() * sizeof(wchar_t));
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool written = CredWriteW(&credential, 0) != FALSE;
    const DWORD code = written ? ERROR_SUCCESS : GetLastError();
    SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
    if (!written) return Fail(code, detail);
    return TSecretOutcome::Found;
}

TSecretOutcome ForgetPassword(const std::string& server, const std::string& user, std::string* detail) {
    const std::wstring target = TargetName(server, user);
    if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return TSecretOutcome::Found;
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return TSecretOutcome::NotFound;
    return Fail(code, detail);
}

}  // namespace ordelin::platform

#else
#include <libsecret/secret.h>

#include <chrono>
#include <string>

#include "SecretCallLimit.h"

namespace ordelin::platform {
namespace {

using namespace std::chrono_literals;
// Reaching the session bus is local and immediate; a bus that does not answer within this is as good as
// none. The service itself may first have to be started by the bus, hence the longer limit for a call.
constexpr auto BusLimit = 3000ms;
constexpr auto CallLimit = 15000ms;

const SecretSchema* CalDavSchema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.ordelin.CalDav";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

struct TErrorHolder {
    GError* Error = nullptr;
    ~TErrorHolder() {
        if (Error != nullptr) g_error_free(Error);
    }
    std::string Words() const { return Error != nullptr ? Error->message : std::string(); }
};

// The bus has no secret service: nobody owns its name and the bus cannot start one.
bool ServiceMissing(const GError* error) {
    if (error->domain != G_DBUS_ERROR) return false;
    switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
    case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY: return true;
    default: return false;
    }
}

// The session bus, or null with the reason. Its connection is GLib's shared one, which libsecret uses too;
// left as GLib makes it, the bus going away would end the whole program (the window among them).
GDBusConnection* SessionBus(std::string* detail) {
    TSecretCallLimit limit(BusLimit);
    TErrorHolder error;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, limit.Cancellable(), &error.Error);
    if (bus == nullptr) {
        if (detail != nullptr) *detail = limit.Expired() ? "the session bus did not answer" : error.Words();
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

struct TBusHold {
    GDBusConnection* Bus;
    ~TBusHold() {
        if (Bus != nullptr) g_object_unref(Bus);
    }
};

TSecretOutcome Failure(const TSecretCallLimit& limit, const TErrorHolder& error, std::string* detail) {
    if (limit.Expired()) {
        if (detail != nullptr)
            *detail = "the secret service did not answer within " + std::to_string(CallLimit.count() / 1000) + " s";
        return TSecretOutcome::NoService;
    }
    if (detail != nullptr) *detail = error.Words();
    return ServiceMissing(error.Error) ? TSecretOutcome::NoService : TSecretOutcome::Failed;
}

// Whether an item for (server, user) is there all the same, after a lookup or a clear that found none: a
// locked keyring that could not be unlocked (no prompt on this desktop, or the user dismissed it) hides its
// items from both, and a "not there" would send the user off with the password still stored. Asked of the
// service itself (SearchItems names locked items too), without making libsecret's item objects.
bool StoredButLocked(GDBusConnection* bus, const std::string& server, const std::string& user,
                     const TSecretCallLimit& limit) {
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "xdg:schema", CalDavSchema()->name);
    g_variant_builder_add(&attributes, "{ss}", "server", server.c_str());
    g_variant_builder_add(&attributes, "{ss}", "user", user.c_str());
    TErrorHolder error;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                  "org.freedesktop.Secret.Service", "SearchItems",
                                                  g_variant_new("(a{ss})", &attributes), G_VARIANT_TYPE("(aoao)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, limit.Cancellable(), &error.Error);
    if (reply == nullptr) return false;
    GVariant* unlocked = g_variant_get_child_value(reply, 0);
    GVariant* locked = g_variant_get_child_value(reply, 1);
    const bool any = g_variant_n_children(unlocked) + g_variant_n_children(locked) > 0;
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(reply);
    return any;
}

constexpr const char* LockedWords = "the keyring that holds it is locked";

}  // namespace

TSecretLookup LookupPassword(const std::string& server, const std::string& user) {
    TSecretLookup result;
    // Held through the call, so that libsecret takes the same connection.
    const TBusHold bus{SessionBus(&result.Detail)};
    if (bus.Bus == nullptr) {
        result.Outcome = TSecretOutcome::NoService;
        return result;
    }
    TSecretCallLimit limit(CallLimit);
    TErrorHolder error;
    gchar* found = secret_password_lookup_nonpageable_sync(CalDavSchema(), limit.Cancellable(), &error.Error, "server",
                                                           server.c_str(), "user", user.c_str(), nullptr);
    if (error.Error != nullptr) {
        if (found != nullptr) secret_password_free(found);
        result.Outcome = Failure(limit, error, &result.Detail);
        return result;
    }
    if (found == nullptr) {
        if (StoredButLocked(bus.Bus, server, user, limit)) {
            result.Outcome = TSecretOutcome::Failed;
            result.Detail = LockedWords;
        }
        return result;
    }
    result.Secret = found;
    // Wipes the service's copy as it frees it.
    secret_password_free(found);
    result.Outcome = TSecretOutcome::Found;
    return result;
}

TSecretOutcome StorePassword(const std::string& server, const std::string& user, const std::string& password,
                             std::string* detail) {
    const TBusHold bus{SessionBus(detail)};
    if (bus.Bus == nullptr) return TSecretOutcome::NoService;
    const std::string label = "Ordelin: " + user + " на " + server;
    TSecretCallLimit limit(CallLimit);
    TErrorHolder error;
    const gboolean stored = secret_password_store_sync(CalDavSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       password.c_str(), limit.Cancellable(), &error.Error, "server",
                                                       server.c_str(), "user", user.c_str(), nullptr);
    if (!stored || error.Error != nullptr) return Failure(limit, error, detail);
    return TSecretOutcome::Found;
}

TSecretOutcome ForgetPassword(const std::string& server, const std::string& user, std::string* detail) {
    const TBusHold bus{SessionBus(detail)};
    if (bus.Bus == nullptr) return TSecretOutcome::NoService;
    TSecretCallLimit limit(CallLimit);
    TErrorHolder error;
    const gboolean removed = secret_password_clear_sync(CalDavSchema(), limit.Cancellable(), &error.Error, "server",
                                                        server.c_str(), "user", user.c_str(), nullptr);
    if (error.Error != nullptr) return Failure(limit, error, detail);
    if (removed) return TSecretOutcome::Found;
    if (StoredButLocked(bus.Bus, server, user, limit)) {
        if (detail != nullptr) *detail = LockedWords;
        return TSecretOutcome::Failed;
    }
    return TSecretOutcome::NotFound;
}

}  // namespace ordelin::platform
#endif
