#include "TaskRecords.h"

#include <cstring>
#include <filesystem>

#include "ArchiveImage.h"
#include "tests/support/ScratchFolder.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskSlots.h"

namespace fs = std::filesystem;

namespace reliability {

std::string RecordsImage(const std::vector<TTaskRecord>& records) {
    std::string out(records.size() * TaskRecordSize, '\0');
    if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

std::vector<TTaskRecord> RecordsOf(const std::string& image) {
    std::vector<TTaskRecord> out(image.size() / TaskRecordSize);
    if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), image.data(), out.size() * TaskRecordSize);
    return out;
}

bool SameImage(const TTaskRecord& a, const TTaskRecord& b) { return std::memcmp(&a, &b, TaskRecordSize) == 0; }

std::string Describe(const TTaskRecord& r) {
    return ProgramNameOf(r) + "|" + TextOf(r) + "|" + std::to_string(r.Status) + "|" + std::to_string(r.Date);
}

std::vector<std::string> Describe(const std::vector<TTaskRecord>& records) {
    std::vector<std::string> out;
    for (const TTaskRecord& r : records) out.push_back(Describe(r));
    return out;
}

std::vector<TTaskRecord> LiveSlots() {
    std::vector<TTaskRecord> out;
    for (const TTaskRecord& slot : TaskSlots)
        if (IsLiveSlot(slot)) out.push_back(slot);
    return out;
}

std::string DatabaseImage(const std::string& workFileImage) {
    ArchiveImage image;
    image.AddMember("Ordelin.dat.unp", workFileImage, true);
    return image.Bytes();
}

std::optional<std::vector<TTaskRecord>> ReadDatabase(const std::string& path, const std::string& scratch) {
    const std::string folder = scratch + "/probe";
    fs::remove_all(folder);
    fs::create_directories(folder);
    try {
        TZLBArchive archive;
        archive.SetCheckCRC(true);
        archive.OpenArchive(path);
        archive.ExtractArchive(folder + "/");
        archive.CloseArchive();
        const std::vector<TTaskRecord> records = RecordsOf(testsupport::ReadFileBytes(folder + "/Ordelin.dat.unp"));
        fs::remove_all(folder);
        return records;
    } catch (const std::exception&) {
        fs::remove_all(folder);
        return std::nullopt;
    }
}

}  // namespace reliability
