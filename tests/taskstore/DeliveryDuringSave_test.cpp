// A sync client delivers the other computer's file by renaming it over the database at the worst moment:
// after the save has checked the file, while the new archive is being built. The delivery stays, the save
// says the file changed outside, and nothing of the save is left behind.
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "taskstore/TTaskDatabase.h"

namespace fs = std::filesystem;

namespace {

class DeliveryDuringSave : public StoreFixture {
protected:
    // The other computer's database, made apart and renamed over the database in one step.
    void Deliver(const std::vector<TTaskRecord>& records) {
        const std::string db = Db();
        fs::rename(db, Folder.File("mine.dat"));
        WriteDatabase(records);
        fs::rename(db, Folder.File("theirs.dat"));
        fs::rename(Folder.File("mine.dat"), db);
        fs::rename(Folder.File("theirs.dat"), db);
    }
    std::vector<std::string> TextsOnDisk() {
        std::vector<std::string> out;
        for (const TTaskRecord& r : DatabaseRecords()) out.push_back(TextOf(r));
        return out;
    }
};

TEST_F(DeliveryDuringSave, TheDeliveryIsNeverOverwritten) {
    WriteDatabase({Task("P", "old")});
    TZLBArchive archive;
    TTaskDatabase db(Db(), archive);
    TTaskSlots slots;
    ASSERT_TRUE(db.Load(slots).Ok());
    // The archive's progress reports come while the new file is built, after every check and before the
    // move: one for each full block of output, so the table is made of texts that do not compress.
    std::mt19937 random(7);
    for (int i = 2; i < TTaskSlots::Count; ++i) {
        std::string text(250, ' ');
        for (char& c : text) c = static_cast<char>('!' + random() % 90);
        slots[i] = Task("Q", text);
    }
    bool delivered = false;
    archive.OnProgress = [&](const std::string& what, int) {
        if (what.rfind("Updating", 0) != 0 || delivered) return;
        Deliver({Task("P", "old"), Task("P", "theirs")});
        delivered = true;
    };
    slots[1] = Task("P", "mine");
    const TSaveResult saved = db.Save(slots);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(saved.Kind, TSaveKind::ChangedOutside);
    EXPECT_TRUE(saved.DisplacedKeptAs.empty());
    EXPECT_EQ(TextsOnDisk(), (std::vector<std::string>{"old", "theirs"}));
    EXPECT_FALSE(fs::exists(WorkFile()));
    EXPECT_FALSE(db.Loaded());

    // Loaded again, the change goes in over the delivery.
    archive.OnProgress = nullptr;
    ASSERT_TRUE(db.Load(slots).Ok());
    slots[2] = Task("P", "mine");
    ASSERT_TRUE(db.Save(slots).Ok());
    EXPECT_EQ(TextsOnDisk(), (std::vector<std::string>{"old", "theirs", "mine"}));
    // Only the database, its lock: no backup or new file stayed behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ordelin.dat", "Ordelin.lock"}));
}

TEST_F(DeliveryDuringSave, ADeliveryBeforeTheArchiveIsCopiedIsNotOverwrittenEither) {
    // Here the delivery comes after the save's own check but before the archive reads the old file.
    WriteDatabase({Task("P", "old")});
    TZLBArchive archive;
    TTaskDatabase db(Db(), archive);
    TTaskSlots slots;
    ASSERT_TRUE(db.Load(slots).Ok());
    db.OnBeforeReplace = [&](const std::string&) { Deliver({Task("P", "old"), Task("P", "theirs")}); };
    slots[1] = Task("P", "mine");
    EXPECT_EQ(db.Save(slots).Kind, TSaveKind::ChangedOutside);
    EXPECT_EQ(TextsOnDisk(), (std::vector<std::string>{"old", "theirs"}));
    EXPECT_FALSE(fs::exists(WorkFile()));
}

}  // namespace
