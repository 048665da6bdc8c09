/*
 * Reads an import file whole and writes an export file by way of a temporary one, leaving failures
 * to the caller as exceptions.
 */
#include "taskstore/formats/TaskFiles.h"

#include <stdexcept>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/TaskImport.h"

using namespace ordelin::platform;

std::string ReadImportFile(const std::string& path) {
    File file(path, FileOpen::Read, FileShare::DenyWrite);
    const std::int64_t size = file.Size();
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (size > static_cast<std::int64_t>(ImportFileLimit)) throw std::length_error(TaskMessages::ImportTooLarge);
    std::string data(static_cast<std::size_t>(size), '\0');
    // Cuts the buffer to the bytes actually read, or zeros would trail the data.
    data.resize(file.Read(data.data(), data.size()));
    file.Close();
    return data;
}

void WriteExportFile(const std::string& path, const std::string& data) {
    const std::size_t slash = path.find_last_of("/\\");
    // "out/tasks.csv" gives "out", "/tasks.csv" gives "/", and a bare name gives the current
    // folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const std::string temporary = CreateTempFile(folder, "ordelin-export");
    try {
        File file(temporary, FileOpen::ReadWrite, FileShare::DenyAll);
        file.Write(data.data(), data.size());
        file.Flush();
        // Closed before the replacement, because the file is held with all sharing denied.
        file.Close();
        AtomicReplace(temporary, path);
    } catch (...) {
        TryRemoveFile(temporary);
        throw;
    }
}
