// Reading a kept version's table through a scratch folder.
#include "taskstore/VersionReader.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "archive/TZLBArchive.h"
#include "platform/FileSystem.h"
#include "taskstore/TWorkFileReader.h"

using namespace ordelin::platform;

namespace {

// A folder of its own for one extraction, removed with what it holds when the reading ends.
class TScratchFolder {
public:
    TScratchFolder() : FMarker(CreateTempFile(TempDirectory(), "ordelin-version-")), FFolder(FMarker + ".d") {
        // The marker file's unique name reserves the folder's name beside it.
        if (!CreateDirectories(FFolder)) {
            TryRemoveFile(FMarker);
            throw std::runtime_error("Cannot create folder " + FFolder);
        }
    }
    ~TScratchFolder() {
        try {
            for (const DirEntry& entry : ListDirectory(FFolder))
                if (!entry.IsDirectory) TryRemoveFile(FFolder + PathSeparator + entry.Name);
        } catch (...) {
            // What cannot be listed stays in the temporary folder; the reading is done either way.
        }
        TryRemoveDirectory(FFolder);
        TryRemoveFile(FMarker);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::string Path() const { return FFolder + PathSeparator; }

private:
    std::string FMarker;
    std::string FFolder;
};

}  // namespace

bool ReadVersionTable(const std::string& versionPath, TTaskSlots& slots) {
    slots.EmptyAll();
    TScratchFolder scratch;
    try {
        TZLBArchive archive;
        archive.SetCheckCRC(true);
        archive.OpenArchive(versionPath);
        if (archive.GetFileCount() != 1) return false;
        archive.ExtractArchive(scratch.Path());
        archive.CloseArchive();
        std::vector<DirEntry> entries = ListDirectory(scratch.Path());
        if (entries.size() != 1 || entries[0].IsDirectory) return false;
        TWorkFileReader reader(scratch.Path() + entries[0].Name);
        const int records = static_cast<int>(std::min<std::int64_t>(reader.RecordCount(), TTaskSlots::Count));
        for (int i = 0; i < records; ++i) reader.ReadNext(slots[i]);
        reader.Close();
    } catch (const std::exception&) {
        slots.EmptyAll();
        return false;
    }
    return true;
}

int LiveTaskCount(const TTaskSlots& slots) {
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), IsLiveSlot));
}
