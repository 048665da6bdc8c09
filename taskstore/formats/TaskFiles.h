#pragma once
// The files an export writes and an import reads. An export file is written beside its place and put
// there in one step, so nobody ever reads half of one and a failed export leaves the old file whole.
// An export never lands on the database's own files (the database, its versions, its work file, its
// lock), whatever name reaches them, nor on anything that is not a plain file: a folder, a FIFO or a
// device node would otherwise be replaced by a regular file. A link is written through, so it stays.
// A new export file gets the mode the user's umask gives (0666 & ~umask); an existing one keeps its own.
#include <stdexcept>
#include <string>

#include "taskstore/formats/TTaskFile.h"

enum class TExportRefusal {
    DatabaseFile,  // the target is one of the database's own files
    NotAFile,      // a folder, FIFO, device or socket stands there
};

class EExportRefused : public std::runtime_error {
public:
    EExportRefused(TExportRefusal kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
    TExportRefusal Kind;
};

// Throws FileError when the file cannot be read, std::length_error when it is larger than an import
// file can be (ImportFileLimit).
std::string ReadImportFile(const std::string& path);
// Every .ics of a calendar tool's folder (a vdir: one task a file), in name order, read as one file.
// Throws as ReadImportFile does, std::length_error also when the files together pass ImportFileLimit; a
// file that does not parse gives its error, and its path in failedPath.
TTaskFile ReadCalendarFolder(const std::string& folder, std::string& failedPath);
// Writes data to path for the database at databasePath. Throws EExportRefused (with the user's message)
// when path may not be written, FileError when the file cannot be written; nothing is left behind then.
void WriteExportFile(const std::string& path, const std::string& data, const std::string& databasePath);
