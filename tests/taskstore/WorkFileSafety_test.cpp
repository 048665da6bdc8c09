// The work file in a folder shared with others: what another user puts in its place while a load or a save
// runs never reaches the database or the table, the file is no more readable than the database, and a
// member that inflates far beyond a table never fills the disk.
#ifndef _WIN32  // modes, links and /proc/self/io are POSIX's
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "tests/support/StoreFixture.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/VersionReader.h"

namespace fs = std::filesystem;

namespace {

// Bytes this process has handed to write(2) so far: every file it wrote, whatever its name.
std::int64_t BytesWrittenSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode) & 0777u : 0u;
}

// Records the work file's mode when a load starts reading it.
class ModeAtRead : public ITaskDatabaseObserver {
public:
    explicit ModeAtRead(std::function<void()> atRead) : FAtRead(std::move(atRead)) {}
    void ReadStarting() override { FAtRead(); }

private:
    std::function<void()> FAtRead;
};

class WorkFileSafetyTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        Database = std::make_unique<TTaskDatabase>(Db(), Archive);
        // What the other user wants to see: a file of the saving user's own, shaped like task records.
        Folder.Write("private.txt", ImageOf({Task("Банк", "Пин-код карты 4321")}));
    }

    std::string Private() const { return Folder.File("private.txt"); }

    // Another member of the group puts something of theirs in the work file's place.
    struct Swap {
        const char* Why;
        std::function<void(WorkFileSafetyTest&)> Do;
    };
    static std::vector<Swap> Swaps() {
        return {
            {"a link to the user's private file",
             [](WorkFileSafetyTest& t) {
                 fs::remove(t.WorkFile());
                 fs::create_symlink(t.Private(), t.WorkFile());
             }},
            {"another file renamed over it",
             [](WorkFileSafetyTest& t) {
                 fs::copy_file(t.Private(), t.Folder.File("planted"));
                 fs::rename(t.Folder.File("planted"), t.WorkFile());
             }},
        };
    }

    TTaskSlots Slots;
    std::unique_ptr<TTaskDatabase> Database;
};

TEST_F(WorkFileSafetyTest, ASwapDuringTheSaveNeverReachesTheDatabase) {
    for (const Swap& swap : Swaps()) {
        SCOPED_TRACE(swap.Why);
        WriteDatabase({Task("P", "old")});
        ASSERT_TRUE(Database->Load(Slots).Ok());
        Slots[0] = Task("P", "new");
        // The last moment before the work file goes into the archive.
        Database->OnBeforeReplace = [&](const std::string&) { swap.Do(*this); };
        const TSaveResult saved = Database->Save(Slots);
        Database->OnBeforeReplace = nullptr;
        EXPECT_TRUE(saved.Ok());
        const std::vector<TTaskRecord> records = DatabaseRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(TextOf(records[0]), "new");
        EXPECT_EQ(FileBytes(Private()), ImageOf({Task("Банк", "Пин-код карты 4321")}));
        fs::remove(WorkFile());
    }
}

TEST_F(WorkFileSafetyTest, ASwapDuringTheLoadIsRefusedAndNeverRead) {
    for (const Swap& swap : Swaps()) {
        SCOPED_TRACE(swap.Why);
        WriteDatabase({Task("P", "mine")});
        ModeAtRead observer([&] { swap.Do(*this); });
        const TLoadResult result = Database->Load(Slots, &observer);
        EXPECT_EQ(result.Kind, TLoadKind::ReadFailed);
        EXPECT_FALSE(Database->Loaded());
        for (const TTaskRecord& slot : Slots) EXPECT_NE(TextOf(slot), "Пин-код карты 4321");
        EXPECT_EQ(FileBytes(Private()), ImageOf({Task("Банк", "Пин-код карты 4321")}));
        fs::remove(WorkFile());
    }
}

TEST_F(WorkFileSafetyTest, TheWorkFileIsNoMoreReadableThanTheDatabase) {
    const mode_t oldMask = ::umask(022);
    struct Case {
        unsigned Database;
        unsigned WorkFile;
    };
    for (const Case& c : {Case{0600, 0600}, Case{0640, 0640}, Case{0644, 0644}, Case{0660, 0640}}) {
        // The umask still takes what it takes: 0660 under 022 is 0640.
        std::ostringstream mode;
        mode << std::oct << c.Database;
        SCOPED_TRACE(mode.str());
        WriteDatabase({Task("P", "Пин-код карты 4321")});
        fs::permissions(Db(), static_cast<fs::perms>(c.Database));
        unsigned atLoad = 0;
        ModeAtRead observer([&] { atLoad = ModeOf(WorkFile()); });
        ASSERT_TRUE(Database->Load(Slots, &observer).Ok());
        EXPECT_EQ(atLoad, c.WorkFile);
        unsigned atSave = 0;
        Database->OnBeforeReplace = [&](const std::string&) { atSave = ModeOf(WorkFile()); };
        EXPECT_TRUE(Database->Save(Slots).Ok());
        Database->OnBeforeReplace = nullptr;
        EXPECT_EQ(atSave, c.WorkFile);
        EXPECT_EQ(ModeOf(Db()), c.Database);
    }
    ::umask(oldMask);
}

TEST_F(WorkFileSafetyTest, AMemberThatInflatesFarBeyondTheTableWritesOutOnlyWhatTheTableHolds) {
    // 20,000 equal records: about 7 MB that deflate shrinks a thousandfold.
    constexpr std::int64_t Records = 20000;
    std::vector<TTaskRecord> many(Records, Task("P", "same"));
    WriteDatabase(many);
    many.clear();
    const std::int64_t tableBytes = TTaskSlots::Count * 368;
    // What the table holds, and a little for the lock and the stamps; never the whole member.
    const std::int64_t bound = tableBytes + 64 * 1024;

    std::int64_t before = BytesWrittenSoFar();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    const TLoadResult result = Database->Load(Slots);
    EXPECT_LE(BytesWrittenSoFar() - before, bound);
    EXPECT_EQ(result.Kind, TLoadKind::Loaded);
    EXPECT_EQ(result.RecordsInFile, Records);
    EXPECT_EQ(TextOf(Slots[999]), "same");
    EXPECT_FALSE(fs::exists(WorkFile()));

    // A kept version is read the same way, and still says how many records it holds.
    fs::create_directories(Folder.File("Ordelin.versions"));
    const std::string version = Folder.File("Ordelin.versions/20270102-093000-00.dat");
    fs::copy_file(Db(), version);
    TTaskSlots table;
    std::int64_t inVersion = 0;
    before = BytesWrittenSoFar();
    EXPECT_TRUE(ReadVersionTable(version, table, &inVersion));
    EXPECT_LE(BytesWrittenSoFar() - before, bound);
    EXPECT_EQ(inVersion, Records);
    EXPECT_EQ(TextOf(table[999]), "same");
}

}  // namespace

#endif
