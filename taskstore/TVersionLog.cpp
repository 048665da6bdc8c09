// Writing and reading the per-computer save logs.
#include "taskstore/TVersionLog.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "archive/ZLBTypes.h"
#include "platform/ComputerId.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

using namespace ordelin::platform;

namespace {

constexpr const char* LogPrefix = "saves-";
constexpr const char* LogExtension = ".log";
// Far beyond years of saves; a bigger file is not read whole.
constexpr std::int64_t MaxLogSize = 4 << 20;

// A version name must hold no whitespace, because ParseLine splits the line at it. An empty name
// is written as "-" so that the fifth field is always present; ParseLine turns it back into an
// empty name.
std::string Line(const TSaveLogEntry& e) {
    // The numbers take at most 8 + 20 + 8 + 20 characters plus four spaces, 60 in all, so they
    // fit. The version's name, whose length has no such bound, is joined on as a string instead.
    char text[128];
    std::snprintf(text, sizeof text, "%08" PRIx32 " %" PRId64 " %08" PRIx32 " %" PRId64 " ", e.Replaced.Crc,
                  e.Replaced.Size, e.Written.Crc, e.Written.Size);
    return text + (e.Version.empty() ? std::string("-") : e.Version) + "\n";
}

std::optional<TSaveLogEntry> ParseLine(const std::string& line, const std::string& computer) {
    std::istringstream in(line);
    std::string replacedCrc, writtenCrc, version;
    TSaveLogEntry e;
    if (!(in >> replacedCrc >> e.Replaced.Size >> writtenCrc >> e.Written.Size >> version)) return std::nullopt;
    // Line pads each CRC to 8 hex digits, so another width means a damaged line. The width also
    // keeps the value within 32 bits.
    if (replacedCrc.size() != 8 || writtenCrc.size() != 8 || e.Replaced.Size < 0 || e.Written.Size < 0)
        return std::nullopt;
    char* end = nullptr;
    // The conversion stops at the first character that is not a hex digit: for "12g45678" end
    // points at the "g", and the line is refused.
    e.Replaced.Crc = static_cast<std::uint32_t>(std::strtoul(replacedCrc.c_str(), &end, 16));
    if (*end != '\0') return std::nullopt;
    e.Written.Crc = static_cast<std::uint32_t>(std::strtoul(writtenCrc.c_str(), &end, 16));
    if (*end != '\0') return std::nullopt;
    e.Version = version == "-" ? std::string() : version;
    // The line itself does not name the computer; the caller knows it from the log's file name.
    e.Computer = computer;
    return e;
}

}  // namespace

TVersionLog::TVersionLog(std::string versionsFolder, std::string computer)
    : FFolder(std::move(versionsFolder)), FComputer(std::move(computer)) {}

std::string TVersionLog::FileNameFor(const std::string& computer) { return LogPrefix + computer + LogExtension; }

// Takes the CRC stored in the trailer without computing it over the contents, so only the file's
// end is read, however large the file is.
std::optional<TSavedFileId> TVersionLog::IdOf(const std::string& path) {
    try {
        File file(path, FileOpen::Read, FileShare::All);
        TSavedFileId id;
        id.Size = file.Size();
        // Keeps the seek below from going before the file's start.
        if (id.Size < static_cast<std::int64_t>(ZLBTrailerSize)) return std::nullopt;
        TZLBArchiveInfo trailer{};
        file.Seek(id.Size - static_cast<std::int64_t>(ZLBTrailerSize));
        if (file.Read(&trailer, sizeof trailer) != sizeof trailer) return std::nullopt;
        id.Crc = trailer.ArchiveCRC;
        return id;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TVersionLog::Record(const TSaveLogEntry& entry) const {
    const std::string path = FFolder + PathSeparator + FileNameFor(FComputer);
    const std::string line = Line(entry);
    // Appended whole: a line is one write, and a reader passes over a line cut short by a power cut.
    File file = FileExists(path) ? File(path, FileOpen::ReadWrite, FileShare::DenyWrite)
                                 : File(path, FileOpen::CreateNew, FileShare::DenyWrite, 0600);
    // An existing log is opened with its lines in place; the new one must go after them, not over
    // them.
    file.Seek(0, FileSeek::End);
    file.Write(line.data(), line.size());
    file.Close();
}

std::vector<TSaveLogEntry> TVersionLog::Read(const std::string& path, const std::string& computer) const {
    std::vector<TSaveLogEntry> entries;
    try {
        File file(path, FileOpen::Read, FileShare::All);
        const std::int64_t size = file.Size();
        // A log over 4194304 bytes yields no entries at all, not its first part.
        if (size > MaxLogSize) return entries;
        std::string text(static_cast<std::size_t>(size), '\0');
        // Cuts the text to the bytes really read, in case the file became shorter after its size
        // was taken.
        text.resize(file.Read(text.data(), text.size()));
        // Only ended lines count: a line cut short is what a killed append leaves.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            if (auto e = ParseLine(text.substr(start, end - start), computer)) entries.push_back(*e);
    } catch (const std::exception&) {
        // No log, or none readable: nothing is known of those saves.
    }
    return entries;
}

std::vector<TSaveLogEntry> TVersionLog::Entries() const {
    return Read(FFolder + PathSeparator + FileNameFor(FComputer), FComputer);
}

// Entries keep their order within one log, but the logs follow each other as the folder lists
// them, so the whole is not sorted by time.
std::vector<TSaveLogEntry> TVersionLog::AllEntries() const {
    std::vector<TSaveLogEntry> all;
    try {
        const std::string prefix = LogPrefix, extension = LogExtension;
        for (const DirEntry& entry : ListDirectory(FFolder)) {
            const std::string& name = entry.Name;
            // The length test comes first: it keeps the subtraction below from wrapping and
            // refuses "saves-.log", which has no id between prefix and extension.
            if (entry.IsDirectory || name.size() <= prefix.size() + extension.size() ||
                name.compare(0, prefix.size(), prefix) != 0 ||
                name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
                continue;
            // For "saves-K7Q2XA.log" this takes 16 - 6 - 4 = 6 characters from position 6:
            // "K7Q2XA".
            const std::string computer = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
            if (!IsComputerId(computer)) continue;
            for (TSaveLogEntry& e : Read(FFolder + PathSeparator + name, computer)) all.push_back(std::move(e));
        }
    } catch (const std::exception&) {
    }
    return all;
}

std::optional<std::string> TVersionLog::VersionHolding(const TSavedFileId& file) const {
    for (const TSaveLogEntry& e : AllEntries()) {
        if (e.Version.empty() || !(e.Replaced == file)) continue;
        const std::string path = FFolder + PathSeparator + e.Version + ".dat";
        // The log only says what was kept once; the version may since have been pruned. A missing
        // or unreadable file gives nullopt, which never equals the wanted id, and the search goes
        // on to later entries.
        if (IdOf(path) == std::optional<TSavedFileId>(file)) return e.Version;
    }
    return std::nullopt;
}

// When several lines name the same written file, the first in AllEntries' order is returned, which
// need not be the oldest.
std::optional<TSaveLogEntry> TVersionLog::SaveThatWrote(const TSavedFileId& file) const {
    for (const TSaveLogEntry& e : AllEntries())
        if (e.Written == file) return e;
    return std::nullopt;
}
