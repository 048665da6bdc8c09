#include "taskstore/WorkFile.h"

#include <cstring>
#include <vector>

#include "platform/File.h"
#include "platform/PathText.h"
#include "platform/FileSystem.h"

using ordelin::platform::File;
using ordelin::platform::FileOpen;

std::string WorkFilePath(const std::string& databasePath) { return databasePath + ".unp"; }

std::string WorkFileMemberName(const std::string& databasePath) {
    return WorkFilePath(databasePath).substr(ordelin::platform::FolderPartOf(databasePath).size());
}

void WriteLiveSlots(const std::string& path, const TTaskSlots& slots) {
    // One write of the whole image: the records are gathered first, still whole and in slot order.
    std::vector<char> image;
    image.reserve(static_cast<std::size_t>(TTaskSlots::Count) * TaskRecordSize);
    for (const TTaskRecord& slot : slots) {
        if (!IsLiveSlot(slot)) continue;
        const char* bytes = reinterpret_cast<const char*>(&slot);
        image.insert(image.end(), bytes, bytes + TaskRecordSize);
    }
    // Made anew: a link planted under the work file's name is never written through.
    File file = ordelin::platform::CreateFileAfresh(path);
    if (!image.empty()) file.Write(image.data(), image.size());
    file.Close();
}

void WriteSingleRecord(const std::string& path, const TTaskRecord& record) {
    File file = ordelin::platform::CreateFileAfresh(path);
    file.Write(&record, TaskRecordSize);
    file.Close();
}
