// Loading a database of arbitrary bytes through the task store. The trailer's CRC is recomputed after
// each mutation, as a forger would. Whatever the bytes: the load writes only in the database's folder,
// the user's bytes survive (in place, or kept aside when damaged, or kept whole beside it before a save
// drops records past the table's 1000), and a database that loads can be saved and loaded again to the
// same tasks.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveImage.h"
#include "tests/support/FakeTaskView.h"
#include "FuzzSupport.h"
#include "HeapWatch.h"
#include "tests/support/ScratchFolder.h"
#include "TaskRecords.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"

using namespace fuzzing;
using namespace reliability;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

bool SameTables(const std::vector<TTaskRecord>& a, const std::vector<TTaskRecord>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameImage(a[i], b[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = ScratchRoot("database");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FixArchiveCrc(bytes);
    ResetFolder(root);
    ResetFolder(root + "/db");
    const std::string path = root + "/db/Ordelin.dat";
    WriteFileBytes(path, bytes);

    TaskSlots.Reset();
    FakeTaskView view;
    view.Name = "P";
    TZLBArchive archive;
    TTaskStore store(view, archive);
    std::string thrown;
    const std::size_t peak = PeakHeapDuring([&] {
        try {
            store.LoadDatabase(path);
        } catch (const std::exception& e) {
            thrown = e.what();
        }
    });
    Require(peak <= 1024 * 1024 + 210 * bytes.size(),
            "the load held " + std::to_string(peak) + " bytes for a file of " + std::to_string(bytes.size()));
    Require(FirstPathOutside(root, {"db"}).empty(), "the load wrote outside the database's folder");
    bool kept = fs::exists(path) && ReadFileBytes(path) == bytes;
    for (const auto& [name, content] : FilesStartingWith(root + "/db", "Ordelin.dat.damaged-"))
        kept = kept || content == bytes;
    Require(kept, "the user's bytes are gone");
    if (!store.Loaded()) {
        Require(!view.Messages.empty() || !thrown.empty(), "a failed load told the user nothing");
        return 0;
    }
    Require(thrown.empty(), "a load that threw counts as done");

    // What loaded must survive a save and the next load.
    const std::vector<TTaskRecord> live = LiveSlots();
    const std::string beforeSave = ReadFileBytes(path);
    view.Messages.clear();
    store.SaveDatabase(path);
    // A file of more than 1000 records is kept whole beside the database before the save drops the rest.
    const auto whole = FilesStartingWith(root + "/db", "Ordelin.dat.full-");
    Require(whole.size() <= 1, "the whole file was kept more than once");
    if (!whole.empty()) {
        Require(whole.begin()->second == beforeSave, "the kept copy is not the whole file");
        Require(!view.Messages.empty() &&
                    view.Messages.front() == TaskMessages::WholeFileKept(root + "/db/" + whole.begin()->first,
                                                                         static_cast<int>(live.size())),
                "the user was not told where the whole file went");
        view.Messages.erase(view.Messages.begin());
    }
    if (!view.Messages.empty()) {
        // Refused: the file stays as it was.
        Require(ReadFileBytes(path) == beforeSave, "a failed save changed the database");
        return 0;
    }
    TaskSlots.Reset();
    FakeTaskView again;
    again.Name = "P";
    TZLBArchive archive2;
    TTaskStore reloaded(again, archive2);
    reloaded.LoadDatabase(path);
    Require(reloaded.Loaded() && again.Messages.empty(), "a saved database does not load");
    Require(SameTables(LiveSlots(), live), "a save and a load changed the tasks");
    return 0;
}
