// What a killed save leaves in the data folder is removed by the next program that holds the database's
// lock, and nothing else is: not a file of another name, not a file of that name with other content, not
// while another program holds the lock.
#include <zlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "platform/DatabaseLock.h"
#include "platform/FileSystem.h"
#include "taskstore/LeftoverTempFiles.h"
#include "taskstore/TTaskDatabase.h"

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;
namespace fs = std::filesystem;

namespace {

std::string Deflated(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
    return out;
}

class LeftoverTempFilesTest : public StoreFixture {
protected:
    // A file of the file layer's own temporary form, as the archive names its rewrite.
    std::string TempNamed(const std::string& bytes) {
        const std::string path = ordelin::platform::CreateTempFile(Folder.Path(), "ZLB");
        testsupport::WriteFileBytes(path, bytes);
        return path;
    }
};

TEST_F(LeftoverTempFilesTest, OnlyOurOwnLeftoversGo) {
    const std::string records = ImageOf({Task("P", "a"), Task("Q", "b")});
    std::string longName = ImageOf({Task("P", "a")});
    longName[0] = static_cast<char>(200);  // a name longer than a record holds: not task records
    struct Row {
        const char* Name;
        std::string Path;
        bool Removed;
    };
    Folder.Write("ZLBabc12", Deflated(records));
    Folder.Write("ZLBabc12x.bak", Deflated(records));
    Folder.Write("Ordelin.dat.unp", "");
    fs::create_directory(Folder.File("ZLBfolder"));
    const Row rows[] = {
        {"EmptyJustMade", TempNamed(""), true},
        {"TaskRecordsDeflated", TempNamed(Deflated(records)), true},
        {"CutShort", TempNamed(Deflated(records).substr(0, 40)), true},
        {"AWholeRewrite", TempNamed(Deflated(records) + std::string(36, '\0')), true},
        {"PlainText", TempNamed("a user's notes"), false},
        {"OtherZlibData", TempNamed(Deflated(longName)), false},
        {"NotOurName", Folder.File("ZLBabc12"), false},
        {"NotOurNameEither", Folder.File("ZLBabc12x.bak"), false},
        {"WorkFile", Folder.File("Ordelin.dat.unp"), false},
        {"Folder", Folder.File("ZLBfolder"), false},
    };
    const std::vector<std::string> removed = RemoveLeftoverTempFiles(Folder.Path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(!fs::exists(row.Path), row.Removed);
        EXPECT_EQ(std::count(removed.begin(), removed.end(), row.Path), row.Removed ? 1 : 0);
    }
    EXPECT_EQ(removed.size(), 4u);
}

#ifndef _WIN32

TEST_F(LeftoverTempFilesTest, AKilledSavesLeftoverGoesWithTheNextLockHolderOnly) {
    // Texts that hardly compress, so the rewrite hands on full blocks and reports progress while it writes.
    std::vector<TTaskRecord> tasks;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 900; ++i) {
        std::string text = "kept " + std::to_string(i) + " ";
        while (text.size() < 255) {
            seed = seed * 1103515245u + 12345u;
            text += static_cast<char>('!' + (seed >> 16) % 94);
        }
        tasks.push_back(Task("P", text));
    }
    WriteDatabase(tasks);
    const std::string before = FileBytes(Db());
    // A save killed while it writes the new archive: what it wrote so far is in the temporary file.
    const pid_t child = ::fork();
    if (child == 0) {
        TZLBArchive archive;
        TTaskSlots slots;
        TTaskDatabase database(Db(), archive);
        if (!database.Load(slots).Ok()) ::_exit(3);
        slots[900] = Task("P", "never saved");
        archive.OnProgress = [](const std::string& msg, int) {
            if (msg.rfind("Updating ", 0) == 0) ::raise(SIGKILL);
        };
        database.Save(slots);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const auto leftovers = testsupport::FilesStartingWith(Folder.Path(), "ZLB");
    ASSERT_EQ(leftovers.size(), 1u);
    std::cout << "left by the kill: " << leftovers.begin()->second.size() << " bytes\n";
    EXPECT_EQ(FileBytes(Db()), before);

    // No one removes it without the lock.
    TZLBArchive archive;
    TTaskSlots slots;
    TTaskDatabase database(Db(), archive);
    database.LockTimeoutMs = 50;
    {
        DatabaseLock other(DatabaseLock::LockPathFor(Db()));
        ASSERT_EQ(other.TryLock(LockRange::Operation), LockOutcome::Taken);
        EXPECT_EQ(database.Load(slots).Kind, TLoadKind::Busy);
        EXPECT_EQ(testsupport::FilesStartingWith(Folder.Path(), "ZLB").size(), 1u);
    }
    // The next holder does, and the database is as it was.
    ASSERT_TRUE(database.Load(slots).Ok());
    EXPECT_TRUE(testsupport::FilesStartingWith(Folder.Path(), "ZLB").empty());
    EXPECT_EQ(TextOf(slots[0]), TextOf(tasks[0]));
    EXPECT_FALSE(IsLiveSlot(slots[900]));
    EXPECT_EQ(FileBytes(Db()), before);
}

#endif

}  // namespace
