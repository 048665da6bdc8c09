// Writing the work file and finding it inside the archive.
#include "taskstore/WorkFile.h"

#include <cstring>
#include <vector>

#include "archive/TZLBArchive.h"
#include "platform/AsciiCase.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

using ordelin::platform::File;

std::string WorkFilePath(const std::string& databasePath) { return databasePath + ".unp"; }

std::string WorkFileMemberName(const std::string& databasePath) {
    return WorkFilePath(databasePath).substr(ordelin::platform::FolderPartOf(databasePath).size());
}

File WriteLiveSlotsOpen(const std::string& path, const TTaskSlots& slots, unsigned mode) {
    // One write of the whole image: the records are gathered first, still whole and in slot order.
    // The buffer is kept between saves, so that each save does not allocate and fault in 368 KB anew.
    thread_local std::vector<char> image;
    image.clear();
    image.reserve(static_cast<std::size_t>(TTaskSlots::Count) * TaskRecordSize);
    for (const TTaskRecord& slot : slots) {
        if (!IsLiveSlot(slot)) continue;
        const char* bytes = reinterpret_cast<const char*>(&slot);
        image.insert(image.end(), bytes, bytes + TaskRecordSize);
    }
    // Made anew: a link planted under the work file's name is never written through.
    File file = ordelin::platform::CreateFileAfresh(path, mode);
    if (!image.empty()) file.Write(image.data(), image.size());
    // Read back through the handle before the archive takes it in: the archive checks that its member
    // inflates to the work file's bytes, and this that those bytes are the table's.
    thread_local std::vector<char> back;
    back.resize(image.size());
    file.Seek(0);
    const std::size_t got = image.empty() ? 0 : file.Read(back.data(), back.size());
    if (got != image.size() || (!image.empty() && std::memcmp(back.data(), image.data(), image.size()) != 0))
        throw ordelin::platform::FileError("Cannot write file", path, 0, "the file does not read back as written");
    return file;
}

File WriteSingleRecordOpen(const std::string& path, const TTaskRecord& record, unsigned mode) {
    File file = ordelin::platform::CreateFileAfresh(path, mode);
    file.Write(&record, TaskRecordSize);
    return file;
}

void WriteLiveSlots(const std::string& path, const TTaskSlots& slots) { WriteLiveSlotsOpen(path, slots, 0666).Close(); }

void WriteSingleRecord(const std::string& path, const TTaskRecord& record) {
    WriteSingleRecordOpen(path, record, 0666).Close();
}

int FindWorkFileMember(TZLBArchive& archive, const std::string& databasePath) {
    const int own = archive.FindFile(WorkFileMemberName(databasePath));
    if (own >= 0) return own;
    constexpr std::string_view Suffix = ".unp";
    int found = -1;
    const int count = archive.GetFileCount();
    for (int i = 0; i < count; ++i) {
        TZLBFileEntry entry;
        archive.GetFileEntry(i, entry);
        const std::string name = ordelin::platform::AsciiLower(entry.FileName.View());
        if (name.size() <= Suffix.size() || name.compare(name.size() - Suffix.size(), Suffix.size(), Suffix) != 0)
            continue;
        // A folder that climbs out, names a drive or starts at a root was never stored by a save of ours.
        const std::string_view folder = entry.FilePath.View();
        if (!folder.empty() &&
            (folder.front() == '\\' || folder.front() == '/' || folder.find(':') != std::string_view::npos ||
             folder.find("..") != std::string_view::npos))
            continue;
        if (found >= 0) return -1;  // two candidates: neither is known to be the tasks
        found = i;
    }
    return found;
}
