#pragma once
// Each computer's log of its saves, one file per computer in the versions folder ("saves-K7Q2XA.log"), so
// that two computers syncing the folder never write the same file. A line per save names the file it
// replaced and the file it wrote, each by its archive trailer's CRC and its size, and the version kept of
// the replaced one. A later merge of two files that a sync client left side by side follows the lines back
// to the file both came from and finds it among the kept versions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A database file as the log knows it: its trailer's CRC and its size.
struct TSavedFileId {
    std::uint32_t Crc = 0;
    std::int64_t Size = 0;

    bool operator==(const TSavedFileId&) const = default;
};

struct TSaveLogEntry {
    TSavedFileId Replaced;
    TSavedFileId Written;
    std::string Version;   // the kept version's name (without ".dat"); empty when none was kept
    std::string Computer;  // the computer whose log holds the line

    bool operator==(const TSaveLogEntry&) const = default;
};

class TVersionLog {
public:
    // versionsFolder: the database's versions folder; computer: the id whose log this is.
    TVersionLog(std::string versionsFolder, std::string computer);

    static std::string FileNameFor(const std::string& computer);
    // The id of the archive at path; nullopt when it cannot be read or is shorter than a trailer.
    static std::optional<TSavedFileId> IdOf(const std::string& path);

    // Appends a line to this computer's log. Throws the file layer's error.
    void Record(const TSaveLogEntry& entry) const;
    // The lines of this computer's log, oldest first; a line that does not read back is passed over.
    std::vector<TSaveLogEntry> Entries() const;
    // The lines of every computer's log in the folder.
    std::vector<TSaveLogEntry> AllEntries() const;

    // The kept version that holds the file with this id (a save replaced it and kept it), in any
    // computer's log, when that version is still in the folder.
    std::optional<std::string> VersionHolding(const TSavedFileId& file) const;
    // The line of the save that wrote the file with this id, in any computer's log.
    std::optional<TSaveLogEntry> SaveThatWrote(const TSavedFileId& file) const;

private:
    std::vector<TSaveLogEntry> Read(const std::string& file, const std::string& computer) const;

    std::string FFolder;
    std::string FComputer;
};
