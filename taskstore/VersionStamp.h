#pragma once
// The name of a kept version: the local date and time of the save that replaced it, "YYYYMMDD-HHMMSS",
// with "-2", "-3", ... behind it for a further save in the same second, then "_" and the id of the
// computer that made it ("_K7Q2XA"), so that two computers sharing a synced folder never write two files
// under one name. Names made before the id was added have none. Names of one folder sort by their stamp
// and then by that number, so the newest version is found without opening a file.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

struct TVersionStamp {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Sequence = 1;      // 1 for the first version of that second
    std::string Computer;  // the id of the computer that made it; empty in older names

    // The version's name, without the folder and the ".dat" behind it.
    std::string Name() const;
    // "dd.MM.yyyy" and "HH:MM:SS", as the lists show them.
    std::string DateText() const;
    std::string TimeText() const;
    // The day as the shared day count (days since 1899-12-30).
    int DayCount() const;

    // Whether this version is older than other.
    bool operator<(const TVersionStamp& other) const;
    friend bool operator==(const TVersionStamp&, const TVersionStamp&) = default;
};

// The stamp of a save at this moment, in local time.
TVersionStamp VersionStampAt(std::time_t moment);
// Reads a name back; nullopt for anything that is not a version's name (a real date and time, and a
// sequence number of 2 or more when one is given).
std::optional<TVersionStamp> ParseVersionName(std::string_view name);
