// The final path on Windows: a plain file keeps the spelling it was given (only a link at the file itself
// is followed, through the handle), and a missing one is left as it is for its user to report.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DatabaseLock.h"
#include "platform/FinalPath.h"
#include "tests/support/ScratchFolderTest.h"

using namespace ordelin::platform;

namespace {

class WinFinalPath : public ScratchFolderTest {};

TEST_F(WinFinalPath, PlainAndMissingFilesKeepTheirPath) {
    Put("Ordelin.dat", "x");
    EXPECT_EQ(FinalFilePath(P("Ordelin.dat")), P("Ordelin.dat"));
    EXPECT_EQ(FinalFilePath(P("missing\\Ordelin.dat")), P("missing\\Ordelin.dat"));
    EXPECT_EQ(DatabaseLock::LockPathFor(FinalFilePath(P("Ordelin.dat"))), P("Ordelin.lock"));
}

TEST_F(WinFinalPath, ALockWhoseFolderIsMissingSaysSo) {
    DatabaseLock lock(P("missing\\Ordelin.lock"));
    EXPECT_EQ(lock.TryLock(LockRange::Operation), LockOutcome::Unavailable);
    EXPECT_EQ(lock.Failure(), LockFailure::FolderMissing);
    ASSERT_TRUE(std::filesystem::create_directory(P("Ordelin.lock")));
    DatabaseLock folder(P("Ordelin.lock"));
    EXPECT_EQ(folder.TryLock(LockRange::Operation), LockOutcome::Unavailable);
    EXPECT_EQ(folder.Failure(), LockFailure::Refused);
}

}  // namespace
#endif
