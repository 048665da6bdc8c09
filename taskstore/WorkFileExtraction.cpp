#include "taskstore/WorkFileExtraction.h"

#include <utility>

#include "archive/TZLBArchive.h"
#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/FileSystem.h"

using namespace ordelin::platform;

namespace {

// One member into the open file; a full disk takes the partial file with it.
void ExtractInto(TZLBArchive& archive, int member, File& out, std::int64_t maxBytes) {
    try {
        archive.ExtractFileTo(member, out, maxBytes);
    } catch (const FileError& error) {
        if (IsDiskFull(error)) {
            const std::string path = out.Path();
            out = File();
            TryRemoveFile(path);
        }
        throw;
    }
}

}  // namespace

TExtractedWorkFile ExtractWorkFile(TZLBArchive& archive, int member, const std::string& workFile, unsigned mode,
                                   std::int64_t maxBytes) {
    TExtractedWorkFile work;
    if (member >= 0) {
        TZLBFileEntry entry;
        archive.GetFileEntry(member, entry);
        work.MemberBytes = entry.FileSize;
    }
    try {
        // Made anew: a work file left by an earlier failure must not pass for what this archive holds,
        // and a link standing at the name is removed, never followed.
        File out = CreateFileAfresh(workFile, mode);
        try {
            ExtractInto(archive, member, out, maxBytes);
        } catch (...) {
            // Made by this load and of no use to anyone: a failed extraction leaves nothing behind.
            out = File();
            TryRemoveFile(workFile);
            throw;
        }
        work.Path = workFile;
        work.Handle = std::move(out);
        return work;
    } catch (const FileError& error) {
        // Only a refusal of the work file itself says the folder may not be written.
        if (!IsWriteRefused(error) || error.Path() != workFile) throw;
        TryRemoveFile(workFile);  // in case the create passed and a write was refused
    }
    TExtractedWorkFile elsewhere = ExtractWorkFilePrivately(archive, member, maxBytes);
    elsewhere.MemberBytes = work.MemberBytes;
    return elsewhere;
}

TExtractedWorkFile ExtractWorkFilePrivately(TZLBArchive& archive, int member, std::int64_t maxBytes) {
    TExtractedWorkFile work;
    if (member >= 0) {
        TZLBFileEntry entry;
        archive.GetFileEntry(member, entry);
        work.MemberBytes = entry.FileSize;
    }
    // A unique name, private to the user (mkstemp): the temporary folder may be shared with other users
    // and other copies of the program.
    const std::string elsewhere = CreateTempFile(TempDirectory(), "Ordelin.dat.unp-");
    try {
        File out(elsewhere, FileOpen::ReadWrite, FileShare::DenyWrite);
        ExtractInto(archive, member, out, maxBytes);
        work.Path = elsewhere;
        work.Handle = std::move(out);
    } catch (...) {
        TryRemoveFile(elsewhere);
        throw;
    }
    work.ReadOnly = true;
    return work;
}
