#include "ToolCommands.h"

#include "TerminalText.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "archive/EZLBError.h"
#include "archive/TZLBArchive.h"
#include "archive/ZLBPath.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "taskstore/TaskMessages.h"

namespace fsys = ordelin::platform;

namespace {

// One cell of a listing row: no character of a stored name may end the cell or the row.
std::string Field(const fsys::TShortString<255>& f) { return EscapeControls(fsys::Cp1251ToUtf8(f.View())); }

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += fsys::PathSeparator;
    return folder;
}

void List(TZLBArchive& a, std::ostream& out) {
    const int count = a.GetFileCount();
    for (int i = 0; i < count; ++i) {
        TZLBFileEntry e;
        a.GetFileEntry(i, e);
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(e.CRC));
        out << i << '\t' << Field(e.FileName) << '\t' << Field(e.FilePath) << '\t' << e.FileSize << '\t' << e.StoredSize
            << '\t' << e.DataOffset << '\t' << crc << '\t' << int(e.Stored) << '\t' << int(e.Level) << '\n';
    }
}

// Extracts with CRC checks into a private folder that is removed again, whatever happens.
void Test(TZLBArchive& a, std::ostream& out) {
    namespace fs = std::filesystem;
    std::random_device rd;
    fs::path folder;
    for (int attempt = 0;; ++attempt) {
        folder = fs::temp_directory_path() / ("ordelin-archive-test-" + std::to_string(rd()));
        if (fs::create_directory(folder)) break;
        if (attempt > 100) throw std::runtime_error("Cannot create a folder for the test");
    }
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{folder};
    a.SetCheckCRC(true);
    a.SetExtractWithPath(false);
    // Members of the same name follow one another in the folder; each is checked as it is written.
    a.ExtractArchive(WithSeparator(folder.string()));
    out << "OK\n";
}

// Runs an extraction; a member refused for its name is told as that, not as damage.
template <class Work>
void Extracting(TZLBArchive& a, Work work) {
    try {
        work();
    } catch (const EZLBError& e) {
        if (e.Kind() != TZLBErrorKind::UnsafeName || e.Member() < 0) throw;
        TZLBFileEntry entry;
        a.GetFileEntry(e.Member(), entry);
        throw std::runtime_error(TaskMessages::ArchiveNameRefused(
            e.Member(), fsys::Cp1251ToUtf8(entry.FilePath.View()) + fsys::Cp1251ToUtf8(entry.FileName.View()),
            e.what()));
    }
}

// Every name the archive would store is checked before anything is written: code page 1251 cannot hold
// every character, and a name that comes back as "?.txt" is not the file the user added.
void CheckStorable(const std::vector<std::string>& files, bool savePaths) {
    for (const std::string& f : files) {
        const std::string stored = savePaths ? ZLBPath::FolderPart(f) + ZLBPath::NamePart(f) : ZLBPath::NamePart(f);
        const std::string back = fsys::Cp1251ToUtf8(fsys::Utf8ToCp1251(stored));
        if (back != stored) throw std::runtime_error(TaskMessages::ArchiveNameNotCp1251(f, back));
    }
}

}  // namespace

void RunToolCommand(const ToolOptions& o, TZLBArchive& a, std::ostream& out) {
    if (o.Level) a.SetCompressionLevel(*o.Level);
    switch (o.Command) {
    case ToolCommand::List:
        a.OpenArchive(o.Archive);
        List(a, out);
        break;
    case ToolCommand::Test:
        a.OpenArchive(o.Archive);
        Extracting(a, [&] { Test(a, out); });
        break;
    case ToolCommand::Extract:
        a.SetExtractWithPath(o.WithPaths);
        a.SetCheckCRC(o.CheckCrc);
        a.OpenArchive(o.Archive);
        Extracting(a, [&] { a.ExtractArchive(WithSeparator(o.Folder)); });
        break;
    case ToolCommand::Add:
        a.SetSavePaths(o.SavePaths);
        CheckStorable(o.Files, o.SavePaths);
        if (fsys::FileExists(o.Archive))
            a.OpenArchive(o.Archive);
        else
            a.CreateArchive(o.Archive);
        for (const std::string& f : o.Files) a.AddFile(f);
        break;
    case ToolCommand::Replace:
        a.OpenArchive(o.Archive);
        // A member stored with its folder is looked up by folder and name.
        if (o.Index >= 0 && o.Index < a.GetFileCount()) {
            TZLBFileEntry e;
            a.GetFileEntry(o.Index, e);
            a.SetSavePaths(!e.FilePath.Empty());
        }
        CheckStorable({o.Files.front()}, a.SavePaths());
        a.ReplaceFile(o.Files.front(), o.Index);
        break;
    }
    a.CloseArchive();
}
