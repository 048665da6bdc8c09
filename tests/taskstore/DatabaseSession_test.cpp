// The database session: a save that changes nothing leaves the file and the versions alone, one that
// changes anything still writes; and the one mapping from outcomes to words, for the window and the tool.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "tests/support/StoreFixture.h"
#include "platform/FileError.h"
#include "platform/FileStamp.h"
#include "taskstore/TDatabaseSession.h"
#include "taskstore/TVersionStore.h"

namespace fs = std::filesystem;
using ordelin::platform::FileError;
using ordelin::platform::FileStamp;
using ordelin::platform::TakeFileStamp;

namespace {

class DatabaseSessionTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        Store.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    }
    std::size_t VersionCount() const {
        const fs::path folder = TVersionStore::FolderFor(Db());
        if (!fs::exists(folder)) return 0;
        // The versions, not the save log beside them.
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().extension() == ".dat";
        return n;
    }
    FileStamp Stamp() const { return TakeFileStamp(Db(), 64); }
    // A save through a session of its own, as the tool makes one: load, change, save.
    void SaveThroughASession(const std::function<void(TTaskSlots&)>& change) {
        TDatabaseSession session(Db());
        session.KeepVersions();
        auto slots = std::make_unique<TTaskSlots>();
        ASSERT_TRUE(session.Load(*slots).Ok());
        change(*slots);
        ASSERT_TRUE(session.Save(*slots).Ok());
    }
    void Tick(int item) { View.Items.at(static_cast<std::size_t>(item)).Checked = true; }

    // The file and the versions as they stood before each step a row checks.
    std::vector<FileStamp> Stamps;
    std::vector<std::size_t> Versions;
};

struct SaveRow {
    const char* Name;
    std::vector<TTaskRecord> OnDisk;  // empty: no database yet
    std::function<void()> Act;
    bool Writes;
    std::vector<std::string> Messages;
};

TEST_F(DatabaseSessionTest, ASaveWritesAndKeepsAVersionOnlyWhenTheTableDiffersFromTheFile) {
    TTaskRecord empty{};
    const std::vector<SaveRow> rows = {
        {"apply with nothing ticked",
         {Task("P", "a"), Task("P", "b")},
         [this] {
             View.Action = 2;
             Store.cmdDeleteClick();
         },
         false,
         {TaskMessages::Marked}},
        {"mark a task as what it already is",
         {Task("P", "a", tsImportant), Task("P", "b")},
         [this] {
             Tick(0);
             View.Action = 1;
             Store.cmdDeleteClick();
         },
         false,
         {TaskMessages::Marked}},
        {"the tool's load and save of the same table",
         {Task("P", "a")},
         [this] { SaveThroughASession([](TTaskSlots&) {}); },
         false,
         {}},
        {"apply twice, the second time with nothing ticked",
         {Task("P", "a"), Task("P", "b")},
         [this] {
             Tick(1);
             View.Action = 2;
             Store.cmdDeleteClick();
             // What the first apply wrote is now what the file holds.
             Stamps.push_back(Stamp());
             Versions.push_back(VersionCount());
             Store.cmdDeleteClick();
         },
         false,
         {TaskMessages::Marked, TaskMessages::Marked}},
        {"a task marked",
         {Task("P", "a"), Task("P", "b")},
         [this] {
             Tick(1);
             View.Action = 2;
             Store.cmdDeleteClick();
         },
         true,
         {TaskMessages::Marked}},
        {"the same tasks in a file that also holds an empty record",
         {Task("P", "a"), empty},
         [this] { SaveThroughASession([](TTaskSlots&) {}); },
         true,
         {}},
        {"the first save of a database just made", {}, [this] { SaveThroughASession([](TTaskSlots&) {}); }, true, {}},
    };
    for (const SaveRow& row : rows) {
        SCOPED_TRACE(row.Name);
        fs::remove_all(TVersionStore::FolderFor(Db()));
        fs::remove(Db());
        View = FakeTaskView();
        View.ListWidth = 500;
        Stamps.clear();
        Versions.clear();
        if (!row.OnDisk.empty()) {
            WriteDatabase(row.OnDisk);
        } else {
            // Made by a load, as at a first start.
            TDatabaseSession maker(Db());
            auto slots = std::make_unique<TTaskSlots>();
            ASSERT_EQ(maker.Load(*slots).Kind, TLoadKind::Created);
        }
        Open("P");
        Stamps.push_back(Stamp());
        Versions.push_back(VersionCount());
        const std::string bytes = FileBytes(Db());

        row.Act();

        EXPECT_EQ(View.Messages, row.Messages);
        if (row.Writes) {
            EXPECT_FALSE(Stamp() == Stamps.back()) << "the file was not written";
            EXPECT_EQ(VersionCount(), Versions.back() + 1);
        } else {
            EXPECT_TRUE(Stamp() == Stamps.back()) << "the file was written again";
            EXPECT_EQ(VersionCount(), Versions.back());
            if (Stamps.size() == 1) {
                EXPECT_EQ(FileBytes(Db()), bytes);
            }
        }
        EXPECT_FALSE(fs::exists(WorkFile()));
    }
}

TEST_F(DatabaseSessionTest, ARestoreOfWhatTheFileHoldsWritesNothingAndSaysItRestored) {
    WriteDatabase({Task("P", "a")});
    Open("P");
    View.To = "P";
    View.Text = "b";
    Store.cmdAddClick();  // keeps the first file as a version
    Tick(1);
    View.Action = 4;
    Store.cmdDeleteClick();  // keeps the file with "b": the first version's tasks are back
    const auto versions = Store.KeptVersions();
    ASSERT_TRUE(versions.has_value());
    ASSERT_EQ(versions->size(), 2u);
    const TVersionInfo& first = versions->back();
    const FileStamp before = Stamp();
    View.Messages.clear();

    Store.RestoreVersion(first.Name());

    EXPECT_EQ(View.Messages,
              std::vector<std::string>{TaskMessages::Restored(first.Stamp.DateText(), first.Stamp.TimeText(), 1)});
    EXPECT_TRUE(Stamp() == before);
    EXPECT_EQ(VersionCount(), 2u);
    // Nothing changed, so nothing is there to undo but the delete.
    EXPECT_EQ(Store.UndoCaption(), "Отменить: удаление 1 задания");
}

// The window through its store: a failed save keeps the window's own Russian words, a database that cannot
// be made ends the command with an error box in Russian, the system's words after it in parentheses.
TEST_F(DatabaseSessionTest, TheWindowIsToldOfAFullDiskOrARefusedFileInRussian) {
    using ordelin::platform::FaultOp;
    using ordelin::platform::FaultScope;
    struct Row {
        const char* Name;
        bool Save;  // else a first start, whose load makes the database
        int Error;
        FaultOp Op;
        std::vector<std::string> Messages;
        std::string Thrown;  // the error box's words up to the system's, or empty when nothing is thrown
    };
    const Row rows[] = {
        {"a save on a full disk", true, ENOSPC, FaultOp::Write, {TaskMessages::CannotOpenFile}, ""},
        {"a save over an immutable file", true, EPERM, FaultOp::Rename, {TaskMessages::CannotOpenFile}, ""},
        {"a load on a full disk", false, ENOSPC, FaultOp::Write, {TaskMessages::DiskFullOnLoad(Db())}, ""},
        {"a load where the file may not be written",
         false,
         EPERM,
         FaultOp::Write,
         {},
         TaskMessages::CannotCreateDatabase(Db()) + " (Cannot "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        fs::remove(Db());
        fs::remove_all(TVersionStore::FolderFor(Db()));
        View = FakeTaskView();
        std::string before;
        // No version is kept here, so the first rename a save makes is the one that replaces the file.
        Store.OnBeforeReplace = {};
        if (row.Save) {
            WriteDatabase({Task("P", "a")});
            Open("P");
            before = FileBytes(Db());
            Tick(0);
            View.Action = 2;
        }
        std::string thrown;
        {
            FaultScope fault(1, row.Error, static_cast<unsigned>(row.Op));
            try {
                if (row.Save)
                    Store.cmdDeleteClick();
                else
                    Store.LoadDatabase(Db());
            } catch (const std::exception& e) {
                thrown = e.what();
            }
        }
        EXPECT_EQ(View.Messages, row.Messages);
        if (row.Thrown.empty()) {
            EXPECT_EQ(thrown, "");
        } else {
            EXPECT_EQ(thrown.rfind(row.Thrown, 0), 0u) << thrown;
            EXPECT_TRUE(thrown.ends_with(")")) << thrown;
        }
        if (row.Save) {
            EXPECT_EQ(FileBytes(Db()), before);
            // The change the user was told failed is not in the table either.
            EXPECT_EQ(TaskSlots[0].Status, tsActive);
        } else {
            EXPECT_FALSE(Store.Loaded());
        }
    }
}

// --- the words ------------------------------------------------------------------------------------

std::exception_ptr FileFailure(int code) {
    return std::make_exception_ptr(FileError("Cannot write file", "/d/Ordelin.dat.unp", code, std::strerror(code)));
}

TEST(DatabaseSessionWords, EveryFailureIsToldAndTheToolSaysWhyAndWhatToDo) {
    const std::string path = "/d/Ordelin.dat";
    const TSaveKind saveFailures[] = {TSaveKind::NotLoaded, TSaveKind::Failed,   TSaveKind::ChangedOutside,
                                      TSaveKind::Busy,      TSaveKind::ReadOnly, TSaveKind::FileReadOnly};
    for (const TSaveKind kind : saveFailures) {
        SCOPED_TRACE("save kind " + std::to_string(static_cast<int>(kind)));
        TSaveResult result;
        result.Kind = kind;
        result.Error = FileFailure(EIO);
        for (const TMessageAudience audience : {TMessageAudience::Window, TMessageAudience::Tool}) {
            const TOutcomeMessage message = TDatabaseSession::SaveMessage(result, path, audience);
            EXPECT_FALSE(message.Text.empty());
            EXPECT_FALSE(message.ErrorBox);
        }
    }
    const TLoadKind loadFailures[] = {
        TLoadKind::DamagedNotMoved, TLoadKind::FolderInPlace, TLoadKind::Unreadable, TLoadKind::Busy,
        TLoadKind::DiskFull,        TLoadKind::ReadFailed,    TLoadKind::Failed,     TLoadKind::DanglingLink,
        TLoadKind::NotAFile};
    for (const TLoadKind kind : loadFailures) {
        SCOPED_TRACE("load kind " + std::to_string(static_cast<int>(kind)));
        TLoadResult result;
        result.Kind = kind;
        result.Error = FileFailure(EIO);
        for (const TMessageAudience audience : {TMessageAudience::Window, TMessageAudience::Tool}) {
            const TOutcomeMessage message = TDatabaseSession::LoadMessage(result, path, audience);
            EXPECT_FALSE(message.Text.empty());
            // Only the window hands a failure on to its error box, and only for a load that made nothing.
            EXPECT_EQ(static_cast<bool>(message.ErrorBox),
                      audience == TMessageAudience::Window && kind == TLoadKind::Failed);
        }
    }
    TLoadResult loaded;
    EXPECT_EQ(TDatabaseSession::LoadMessage(loaded, path, TMessageAudience::Tool).Text, "");
    loaded.ReadOnly = true;
    EXPECT_EQ(TDatabaseSession::LoadMessage(loaded, path, TMessageAudience::Window).Text,
              TaskMessages::ReadOnlyFolder("/d"));
    EXPECT_EQ(TDatabaseSession::SaveMessage(TSaveResult{}, path, TMessageAudience::Tool).Text, "");
}

TEST(DatabaseSessionWords, AFailedSaveOrLoadIsRussianWithTheSystemsWordsInParentheses) {
    const std::string path = "/d/Ordelin.dat";
    struct Row {
        const char* Name;
        bool Save;
        std::exception_ptr Error;
        std::string ToolStart;  // what the tool says first: the reason and what to do
        std::string Window;     // what the window says, as it always has
    };
    const std::exception_ptr cut =
        std::make_exception_ptr(std::runtime_error("The work file \"/d/Ordelin.dat.unp\" ended inside a record"));
    const Row rows[] = {
        {"a full disk", true, FileFailure(ENOSPC), TaskMessages::NotSavedDiskFull(path), TaskMessages::CannotOpenFile},
        {"no permission", true, FileFailure(EACCES), TaskMessages::NotSavedRefused(path), TaskMessages::CannotOpenFile},
        // ENXIO: neither a full disk nor a refusal, on POSIX nor read as a Windows error number.
        {"a device that is gone", true, FileFailure(ENXIO), TaskMessages::NotSavedFailed(path),
         TaskMessages::CannotOpenFile},
        {"the archive's own failure", true, std::make_exception_ptr(std::runtime_error("File (0) is corrupt")),
         TaskMessages::NotSavedFailed(path), TaskMessages::CannotOpenFile},
        {"a record cut short", false, cut, TaskMessages::CannotReadDatabase(path), TaskMessages::CannotOpenDatabase},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::string detail;
        try {
            std::rethrow_exception(row.Error);
        } catch (const std::exception& e) {
            detail = e.what();
        }
        TOutcomeMessage tool, window;
        if (row.Save) {
            TSaveResult result;
            result.Kind = TSaveKind::Failed;
            result.Error = row.Error;
            tool = TDatabaseSession::SaveMessage(result, path, TMessageAudience::Tool);
            window = TDatabaseSession::SaveMessage(result, path, TMessageAudience::Window);
        } else {
            TLoadResult result;
            result.Kind = TLoadKind::ReadFailed;
            result.Error = row.Error;
            tool = TDatabaseSession::LoadMessage(result, path, TMessageAudience::Tool);
            window = TDatabaseSession::LoadMessage(result, path, TMessageAudience::Window);
        }
        EXPECT_EQ(tool.Text, row.ToolStart + " (" + detail + ")");
        EXPECT_EQ(window.Text, row.Window);
        // Russian up to the detail: no Latin letter but in the path and the tool's own command names.
        std::string words =
            row.ToolStart.substr(0, row.ToolStart.find('"')) + row.ToolStart.substr(row.ToolStart.rfind('"') + 1);
        for (const std::string command : {"ordelin versions", "ordelin restore"})
            if (const std::size_t at = words.find(command); at != std::string::npos) words.erase(at, command.size());
        EXPECT_EQ(words.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
            << words;
    }
    // A database that could not be made: the same Russian words for both, in the window's error box; a
    // failure the archive words itself (a damaged member) keeps the archive's words there.
    TLoadResult failed;
    failed.Kind = TLoadKind::Failed;
    failed.Error = FileFailure(ENOENT);
    const std::string detail = "Cannot write file \"/d/Ordelin.dat.unp\": " + std::string(std::strerror(ENOENT));
    const std::string words = TaskMessages::CannotCreateDatabase(path) + " (" + detail + ")";
    EXPECT_EQ(TDatabaseSession::LoadMessage(failed, path, TMessageAudience::Tool).Text, words);
    const TOutcomeMessage box = TDatabaseSession::LoadMessage(failed, path, TMessageAudience::Window);
    EXPECT_EQ(box.Text, words);
    try {
        std::rethrow_exception(box.ErrorBox);
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), words);
    }
    failed.Error = std::make_exception_ptr(std::runtime_error("File (0) is corrupt"));
    const TOutcomeMessage archiveBox = TDatabaseSession::LoadMessage(failed, path, TMessageAudience::Window);
    EXPECT_EQ(archiveBox.Text, "File (0) is corrupt");
    EXPECT_EQ(archiveBox.ErrorBox, failed.Error);
}

}  // namespace
