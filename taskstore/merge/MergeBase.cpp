// A database file's identity from its trailer.
#include "taskstore/merge/MergeBase.h"

#include "archive/ZLBTypes.h"
#include "platform/File.h"

using namespace ordelin::platform;

// The CRC is taken as the trailer states it, not computed from the content, so one short read is
// enough for a file of any size. A file that is missing, unreadable or shorter than the trailer
// has no identity.
std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    try {
        File file(path, FileOpen::Read, FileShare::All);
        TFileIdentity identity;
        identity.Size = file.Size();
        TZLBArchiveInfo info{};
        if (identity.Size < static_cast<std::int64_t>(sizeof info)) return std::nullopt;
        file.Seek(identity.Size - static_cast<std::int64_t>(sizeof info));
        if (file.Read(&info, sizeof info) != sizeof info) return std::nullopt;
        identity.Crc = info.ArchiveCRC;
        return identity;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
