#pragma once
// The files an export writes and an import reads. An export file is written beside its place and put
// there in one step, so nobody ever reads half of one and a failed export leaves the old file whole.
#include <string>

// Throws FileError when the file cannot be read, std::length_error when it is larger than an import
// file can be (ImportFileLimit).
std::string ReadImportFile(const std::string& path);
// Throws FileError when the file cannot be written; nothing is left behind then.
void WriteExportFile(const std::string& path, const std::string& data);
