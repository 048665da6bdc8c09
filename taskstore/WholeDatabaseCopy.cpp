/*
 * Copies a whole file to a new dated name in the folder of the file it is named after. The bytes
 * go to a temporary file first, which is flushed and closed before a rename gives it the final
 * name, so that name never stands for half a copy. A failure up to and including the rename
 * removes the temporary file and reaches the caller.
 */
#include "taskstore/WholeDatabaseCopy.h"

#include <ctime>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "taskstore/DamagedDatabase.h"

using namespace ordelin::platform;

namespace {

constexpr std::size_t CopyBlock = 1 << 16;

void CopyBytes(const std::string& from, const std::string& to) {
    // The source is opened against writers, so that the copy holds one state of it.
    File in(from, FileOpen::Read, FileShare::DenyWrite);
    File out(to, FileOpen::CreateTruncate, FileShare::DenyAll);
    std::vector<char> buffer(CopyBlock);
    for (std::size_t got; (got = in.Read(buffer.data(), buffer.size())) > 0;) out.Write(buffer.data(), got);
    out.Flush();
    out.Close();
}

}  // namespace

std::string KeepWholeDatabase(const std::string& path) { return KeepWholeCopy(path, path); }

std::string KeepWholeCopy(const std::string& source, const std::string& namedAfter) {
    const std::string folder = ParentFolder(namedAfter);
    // Made in the target's own folder, as a rename cannot move a file to another file system.
    const std::string partial = CreateTempFile(folder, "Ordelin.dat.copying-");
    std::string keptAs;
    try {
        CopyBytes(source, partial);
        keptAs = AsideName(namedAfter, "full", std::time(nullptr), NameTaken);
        RenameFile(partial, keptAs);  // refuses to replace an existing file
    } catch (...) {
        TryRemoveFile(partial);
        throw;
    }
    try {
        SyncDirectory(folder);
    } catch (const std::exception&) {
        // The copy is whole and in place; the save that follows syncs this same folder once more.
    }
    return keptAs;
}
