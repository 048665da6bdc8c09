// The lock beside a database on Windows: LockFileEx ranges shut out another process, and the system lets
// go of them when that process is ended by force (TerminateProcess), with no stale lock left.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/DatabaseLock.h"
#include "tests/windows/WinTestSupport.h"

namespace {

using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;

constexpr char HolderVariable[] = "ORDELIN_LOCK_HOLDER";

// Run by the test below as a child process of its own: takes the range and waits to be ended.
TEST(WinDatabaseLock, HolderForAnotherProcess) {
    // Read as UTF-16: the scratch folder's Cyrillic name does not survive the ANSI code page of getenv.
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(wintest::Wide(HolderVariable).c_str(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) GTEST_SKIP() << "only run as the child of EndedHolderLeavesNoStaleLock";
    DatabaseLock lock(wintest::Utf8(std::wstring(path, length)));
    // The parent looks now and then, holding the range for a moment each time.
    ASSERT_EQ(lock.Lock(LockRange::Operation, 10000), LockOutcome::Taken);
    Sleep(INFINITE);
}

TEST(WinDatabaseLock, EndedHolderLeavesNoStaleLock) {
    wintest::ScratchFolder folder("lock");
    const std::string path = folder / "Ordelin.lock";
    SetEnvironmentVariableW(wintest::Wide(HolderVariable).c_str(), wintest::Wide(path).c_str());
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WinDatabaseLock.HolderForAnotherProcess";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    SetEnvironmentVariableW(wintest::Wide(HolderVariable).c_str(), nullptr);

    DatabaseLock lock(path);
    // Until the child has it, the lock is free; wait for the child to take it.
    LockOutcome seen = LockOutcome::Taken;
    for (int i = 0; i < 400 && (seen = lock.TryLock(LockRange::Operation)) == LockOutcome::Taken; ++i) {
        lock.Unlock(LockRange::Operation);
        Sleep(25);
    }
    EXPECT_EQ(seen, LockOutcome::HeldByOther);

    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 10000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // The system let go of the ended process's range.
    EXPECT_EQ(lock.Lock(LockRange::Operation, 5000), LockOutcome::Taken);
}

}  // namespace

#endif
