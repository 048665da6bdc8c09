/*
 * Builds database archives from work file bytes and reads them back into records, using an archive
 * component of its own, so a database is checked without help from the store that wrote it.
 */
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
    // Emptied first, so that a work file left by an earlier read cannot pass for this archive's
    // member.
    const std::string folder = scratch + "/probe";
    fs::remove_all(folder);
    fs::create_directories(folder);
    try {
        TZLBArchive archive;
        archive.SetCheckCRC(true);
        archive.OpenArchive(path);
        archive.ExtractArchive(folder + "/");
        archive.CloseArchive();
        // The records are parsed into memory before the folder goes, so nothing returned depends
        // on the extracted file.
        const std::vector<TTaskRecord> records = RecordsOf(testsupport::ReadFileBytes(folder + "/Ordelin.dat.unp"));
        fs::remove_all(folder);
        return records;
    } catch (const std::exception&) {
        fs::remove_all(folder);
        return std::nullopt;
    }
}

}  // namespace reliability
