#include "taskstore/WorkFileExtraction.h"

#include "archive/TZLBArchive.h"
#include "platform/FileError.h"
#include "platform/FileFailure.h"
#include "platform/FileSystem.h"

using namespace ordelin::platform;

namespace {

// One member into target; a full disk takes the partial file with it.
void ExtractInto(TZLBArchive& archive, int member, const std::string& target) {
    try {
        archive.ExtractFile(member, target);
    } catch (const FileError& error) {
        if (IsDiskFull(error)) TryRemoveFile(target);
        throw;
    }
}

}  // namespace

TExtractedWorkFile ExtractWorkFile(TZLBArchive& archive, int member, const std::string& workFile) {
    try {
        // A work file left by an earlier failure must not pass for what this archive holds.
        TryRemoveFile(workFile);
        ExtractInto(archive, member, workFile);
        return {workFile, false};
    } catch (const FileError& error) {
        // Only a refusal of the work file itself says the folder may not be written.
        if (!IsWriteRefused(error) || error.Path() != workFile) throw;
        TryRemoveFile(workFile);  // in case the create passed and a write was refused
    }
    // A unique name: the temporary folder may be shared with other users and other copies of the program.
    const std::string elsewhere = CreateTempFile(TempDirectory(), "Ordelin.dat.unp-");
    try {
        ExtractInto(archive, member, elsewhere);
    } catch (...) {
        TryRemoveFile(elsewhere);
        throw;
    }
    return {elsewhere, true};
}
