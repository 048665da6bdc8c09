// Reading a kept version's table through a scratch folder.
#include "taskstore/VersionReader.h"

#include <algorithm>
#include <vector>

#include "archive/TZLBArchive.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/TWorkFileReader.h"
#include "taskstore/WorkFile.h"

using namespace ordelin::platform;

namespace {

// A private folder (0700) for one extraction, removed with what it holds when the reading ends.
class TScratchFolder {
public:
    TScratchFolder() : FFolder(CreatePrivateFolder(TempDirectory(), "ordelin-version-")) {}
    ~TScratchFolder() {
        try {
            for (const DirEntry& entry : ListDirectory(FFolder))
                if (!entry.IsDirectory) TryRemoveFile(FFolder + PathSeparator + entry.Name);
        } catch (...) {
            // What cannot be listed stays in the temporary folder; the reading is done either way.
        }
        TryRemoveDirectory(FFolder);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::string File(const std::string& name) const { return FFolder + PathSeparator + name; }

private:
    std::string FFolder;
};

}  // namespace

bool ReadVersionTable(const std::string& versionPath, TTaskSlots& slots, std::int64_t* recordsInFile) {
    slots.EmptyAll();
    if (recordsInFile) *recordsInFile = 0;
    TScratchFolder scratch;
    try {
        TZLBArchive archive;
        archive.SetCheckCRC(true);
        archive.OpenArchive(versionPath);
        // By its work-file member, as the load finds it: other members of the database are no damage.
        const int member = FindWorkFileMember(archive, versionPath);
        if (member < 0) return false;
        TZLBFileEntry entry;
        archive.GetFileEntry(member, entry);
        const std::string workFile = scratch.File("version.unp");
        File out = CreateFileAfresh(workFile, 0600);
        archive.ExtractFileTo(member, out, static_cast<std::int64_t>(TTaskSlots::Count) * TaskRecordSize);
        archive.CloseArchive();
        TWorkFileReader reader(std::move(out), workFile);
        const int records = static_cast<int>(std::min<std::int64_t>(reader.RecordCount(), TTaskSlots::Count));
        for (int i = 0; i < records; ++i) reader.ReadNext(slots[i]);
        reader.Close();
        if (recordsInFile) *recordsInFile = entry.FileSize / static_cast<std::int64_t>(TaskRecordSize);
    } catch (const std::exception&) {
        slots.EmptyAll();
        if (recordsInFile) *recordsInFile = 0;
        return false;
    }
    return true;
}

bool IsInVersionsFolder(const std::string& path) {
    std::string folder = FolderPartOf(path);
    while (!folder.empty() && IsPathSeparator(folder.back())) folder.pop_back();
    constexpr std::string_view Suffix = ".versions";
    const std::string name = folder.substr(FolderPartOf(folder).size());
    return name.size() > Suffix.size() && name.compare(name.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

int LiveTaskCount(const TTaskSlots& slots) {
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), IsLiveSlot));
}
