#pragma once
// A database that exists but fails the archive's check or registry read is kept: it is renamed aside
// in its folder under a name that says what it is and never takes an earlier one's place.
#include <ctime>
#include <exception>
#include <functional>
#include <string>

enum class TOpenFailure {
    Missing,       // nothing stands at the path: a first start
    Damaged,       // a file that fails the check or whose registry cannot be read
    Unreadable,    // anything else: no access, a folder in its place, an I/O error
    DanglingLink,  // a link whose end is missing (a share not mounted): nothing is made in its place
    NotAFile,      // a FIFO, a device or a socket: never opened, never replaced
};

TOpenFailure ClassifyOpenFailure(const std::string& path, const std::exception& error);

// path + ".damaged-YYYYMMDD-HHMMSS" in local time, then "-2", "-3", ... while taken(name) says so.
std::string DamagedDatabaseName(const std::string& path, std::time_t now,
                                const std::function<bool(const std::string&)>& taken);
// The same pattern with another word in place of "damaged", for other copies kept beside the database.
std::string AsideName(const std::string& path, const std::string& tag, std::time_t now,
                      const std::function<bool(const std::string&)>& taken);
// Whether a file or a folder stands at path: a name aside is never one of those.
bool NameTaken(const std::string& path);

// Renames the file aside and returns its new path; throws the file layer's error when it cannot.
std::string SetDamagedDatabaseAside(const std::string& path);
