// Reading a work file of arbitrary bytes: the bytes become the one member of a sound database, which
// the task store loads. Every whole record among the first 1000 must land in its slot unchanged, the
// program lists and the task list must follow from them, and a save and a load must keep every task.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveImage.h"
#include "tests/support/FakeTaskView.h"
#include "FuzzSupport.h"
#include "tests/support/ScratchFolder.h"
#include "TaskRecords.h"
#include "archive/TZLBArchive.h"
#include "platform/Cp1251.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskCaption.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"

using namespace fuzzing;
using namespace reliability;
using namespace testsupport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = ScratchRoot("workfile");
    const std::string work(reinterpret_cast<const char*>(data), size);
    ResetFolder(root);
    ResetFolder(root + "/db");
    const std::string path = root + "/db/Ordelin.dat";
    ArchiveImage image;
    // Kept plain, so that the bytes are read as they are; the first byte picks the registry's form.
    image.AddMember("Ordelin.dat.unp", work, false);
    image.CompressRegistry = size > 0 && (data[0] & 1);
    WriteFileBytes(path, image.Bytes());

    const std::vector<TTaskRecord> all = RecordsOf(work);
    const std::vector<TTaskRecord> records(all.begin(), all.begin() + std::min<std::ptrdiff_t>(all.size(), 1000));
    TaskSlots.Reset();
    FakeTaskView view;
    view.Name = records.empty() ? "P" : ProgramNameOf(records[0]);
    TZLBArchive archive;
    TTaskStore store(view, archive);
    store.LoadDatabase(path);
    Require(store.Loaded() && view.Messages.empty(), "a sound database did not load");

    std::vector<std::string> names;
    std::vector<std::string> captions;
    // The store lists a task when its stored name's bytes are those of the name field.
    const std::string name1251 = ordelin::platform::Utf8ToCp1251(view.Name);
    for (std::size_t i = 0; i < records.size(); ++i) {
        Require(SameImage(TaskSlots[static_cast<int>(i)], records[i]), "a record did not land in its slot unchanged");
        const std::string name = ProgramNameOf(records[i]);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        if (records[i].ProgramName.View() == name1251) captions.push_back(TaskCaption(records[i]));
    }
    for (int i = static_cast<int>(records.size()); i < TTaskSlots::Count; ++i)
        Require(TaskSlots[i].ProgramName.Empty() && TaskSlots[i].Text.Empty(),
                "a slot behind the records is not empty");
    Require(view.NameItems == names && view.ToItems == names, "the program lists do not follow the records");
    Require(view.Captions() == captions, "the task list does not follow the records");

    const std::vector<TTaskRecord> live = LiveSlots();
    store.SaveDatabase(path);
    Require(view.Messages.empty(), "saving a loaded database failed");
    TaskSlots.Reset();
    FakeTaskView again;
    again.Name = view.Name;
    TZLBArchive archive2;
    TTaskStore reloaded(again, archive2);
    reloaded.LoadDatabase(path);
    Require(reloaded.Loaded(), "a saved database does not load");
    const std::vector<TTaskRecord> back = LiveSlots();
    Require(back.size() == live.size(), "a save and a load changed the number of tasks");
    for (std::size_t i = 0; i < live.size(); ++i)
        Require(SameImage(back[i], live[i]), "a save and a load changed a task");
    return 0;
}
