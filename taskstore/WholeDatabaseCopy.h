#pragma once
// A database of more than 1000 records loads only its first 1000, and a save writes only those. Before
// that save drops the rest, the whole file is copied beside it under a name of its own, so no record is
// lost without the user knowing where it went.
#include <string>

// Copies the file at path to path + ".full-YYYYMMDD-HHMMSS" (a new name, never an existing file's) and
// returns that name. The copy is complete or absent: it is written under a temporary name, flushed,
// and then renamed. Throws the file layer's error.
std::string KeepWholeDatabase(const std::string& path);
// The same for another file that holds more than a table: source (a kept version being restored) is
// copied to namedAfter + ".full-YYYYMMDD-HHMMSS", beside namedAfter.
std::string KeepWholeCopy(const std::string& source, const std::string& namedAfter);
