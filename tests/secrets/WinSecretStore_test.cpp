// The secret store on Windows: the credential manager holds the password as a generic credential that
// the system's own list shows as "Ordelin CalDAV <user>@<server>", the secret in UTF-16.
#ifdef _WIN32
#include <gtest/gtest.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincred.h>

#include <string>
#include <vector>

#include "platform/secrets/TSecretStore.h"

using ordelin::platform::ForgetPassword;
using ordelin::platform::LookupPassword;
using ordelin::platform::StorePassword;
using ordelin::platform::TSecretOutcome;

namespace {

// A server of this test's own, so that a credential left by another run is never taken for ours.
std::string Server() {
    // The credential manager belongs to the account and has no scratch copy, so the process id
    // separates runs and the test's name separates tests within a run.
    return "https://dav.example.org/" + std::to_string(GetCurrentProcessId()) + "/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
}

TEST(WinSecretStore, StoreLookupReplaceAndForgetRoundTrip) {
    const std::string server = Server();
    std::string detail;
    ASSERT_EQ(StorePassword(server, "anna", "пароль Анны", &detail), TSecretOutcome::Found) << detail;
    ASSERT_EQ(StorePassword(server, "boris", "boris-2", &detail), TSecretOutcome::Found) << detail;
    struct TRow {
        const char* Name;
        std::string Server, User;
        TSecretOutcome Outcome;
        std::string Secret;
    };
    // The other server only adds "other/" to the stored address, so a match by prefix would
    // wrongly return anna's secret.
    const std::vector<TRow> rows = {
        {"the same server and user", server, "anna", TSecretOutcome::Found, "пароль Анны"},
        {"the other user stored", server, "boris", TSecretOutcome::Found, "boris-2"},
        {"a user never stored", server, "vera", TSecretOutcome::NotFound, ""},
        {"another server", server + "other/", "anna", TSecretOutcome::NotFound, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto found = LookupPassword(row.Server, row.User);
        EXPECT_EQ(found.Outcome, row.Outcome) << found.Detail;
        EXPECT_EQ(found.Secret, row.Secret);
    }

    // Storing under the same server and user must replace the secret, not fail because one exists.
    ASSERT_EQ(StorePassword(server, "anna", "second", &detail), TSecretOutcome::Found) << detail;
    EXPECT_EQ(LookupPassword(server, "anna").Secret, "second");

    EXPECT_EQ(ForgetPassword(server, "anna", &detail), TSecretOutcome::Found) << detail;
    EXPECT_EQ(LookupPassword(server, "anna").Outcome, TSecretOutcome::NotFound);
    EXPECT_EQ(ForgetPassword(server, "anna", &detail), TSecretOutcome::NotFound) << detail;
    EXPECT_EQ(LookupPassword(server, "boris").Secret, "boris-2");
    // Credentials outlast the process, so the last one is removed as well and the test leaves none
    // behind when it runs to the end.
    EXPECT_EQ(ForgetPassword(server, "boris", &detail), TSecretOutcome::Found) << detail;
}

TEST(WinSecretStore, TheCredentialIsGenericNamedAfterUserAndServerWithAUtf16Secret) {
    const std::string server = Server();
    std::string detail;
    ASSERT_EQ(StorePassword(server, "anna", "Пароль", &detail), TSecretOutcome::Found) << detail;
    const std::string target = "Ordelin CalDAV anna@" + server;
    // Widening byte by byte is right only for ASCII, which the prefix, the user and the server all
    // are.
    const std::wstring wideTarget(target.begin(), target.end());  // ASCII
    PCREDENTIALW credential = nullptr;
    // Read through the system's own call and not through LookupPassword, so that the name, type
    // and encoding are checked independently of the store. On success the system allocates the
    // credential, and CredFree must release it.
    ASSERT_TRUE(CredReadW(wideTarget.c_str(), CRED_TYPE_GENERIC, 0, &credential)) << GetLastError();
    // The blob's size is in bytes and no terminator is promised, so the length is given: six
    // letters take 12 bytes, which makes 6 wide characters.
    const std::wstring secret(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                              credential->CredentialBlobSize / sizeof(wchar_t));
    EXPECT_EQ(secret, L"\u041f\u0430\u0440\u043e\u043b\u044c");
    // A wide string cannot be built from a null pointer, so a missing user name is compared as an
    // empty one.
    EXPECT_EQ(std::wstring(credential->UserName != nullptr ? credential->UserName : L""), L"anna");
    // The secret was copied into a string above, so nothing points into the credential any more.
    CredFree(credential);
    EXPECT_EQ(ForgetPassword(server, "anna", &detail), TSecretOutcome::Found) << detail;
}

}  // namespace
#endif
