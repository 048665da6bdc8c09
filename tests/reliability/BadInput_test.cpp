// Damaged and hostile database files, one table row each. Every row goes twice through the reader:
// through the archive component (member CRCs checked) into a destination folder, and through the task
// store's load. Each must end in its clear error, hold no more memory than the file's size can
// account for, write nothing outside its folder and leave the user's bytes as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <zlib.h>

#include "ArchiveImage.h"
#include "tests/support/FakeTaskView.h"
#include "HeapWatch.h"
#include "tests/support/ScratchFolder.h"
#include "TaskRecords.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"

using namespace reliability;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string Corrupted = "The archive file appears to be corrupted";
const std::string FileList = "Unable to read archive file list";
std::string MemberCorrupt(int i) { return "File (" + std::to_string(i) + ") is corrupt"; }

// What the task store's load must make of the file.
enum class StoreOutcome {
    Loads,     // the table holds exactly the row's records; nothing is said
    SetAside,  // damaged: kept under another name, a new empty database in its place, the user told
    Refused,   // not loaded, the file left where it is, the user told (a message or the error box)
};

struct Row {
    std::string Name;
    std::function<std::string()> Make;
    std::string ArchiveError;                  // empty: opens and extracts
    std::map<std::string, std::string> Files;  // what a successful extraction leaves in the folder
    bool WithPath = false;
    StoreOutcome Store = StoreOutcome::Refused;
    std::vector<TTaskRecord> Records;  // for StoreOutcome::Loads
    std::string StoreThrows;           // how the store's error begins, when it is not the archive's
};

// Rows print as their names in test listings.
void PrintTo(const Row& row, std::ostream* os) { *os << row.Name; }

// The sound database that most rows damage: three tasks, one of them in Cyrillic.
std::vector<TTaskRecord> BaseRecords() {
    return {MakeRecord("P", "first"), MakeRecord("P", "второе задание", tsImportant, 45400.0),
            MakeRecord("Q", "third", tsDone, 45500.0)};
}
std::string BaseWork() { return RecordsImage(BaseRecords()); }
ArchiveImage BaseImage() {
    ArchiveImage image;
    image.AddMember("Ordelin.dat.unp", BaseWork(), true);
    return image;
}
std::string BaseBytes() { return BaseImage().Bytes(); }

// The base with its trailer changed, the CRC made to match again.
std::string WithTrailer(std::string bytes, const std::function<void(TZLBArchiveInfo&)>& change) {
    TZLBArchiveInfo info = TrailerOf(bytes);
    change(info);
    SetTrailer(bytes, info);
    FixArchiveCrc(bytes);
    return bytes;
}

// The base with its registry bytes replaced by other ones.
std::string WithRegistry(const ArchiveImage& image, const std::string& registry, std::int32_t count) {
    std::string bytes = image.Data + registry + std::string(ZLBTrailerSize, '\0');
    TZLBArchiveInfo info{};
    info.FileCount = count;
    info.Version = 1;
    info.RegistrySize = static_cast<std::int32_t>(registry.size());
    info.RegistryOffset = static_cast<std::int32_t>(image.Data.size());
    info.RegistryCompressed = image.CompressRegistry ? 1 : 0;
    SetTrailer(bytes, info);
    FixArchiveCrc(bytes);
    return bytes;
}

std::string PlainRegistry(const ArchiveImage& image) {
    std::string plain(image.Entries.size() * ZLBEntrySize, '\0');
    std::memcpy(plain.data(), image.Entries.data(), plain.size());
    return plain;
}

// One zlib stream of Count zero bytes, made in pieces.
std::string DeflateZeros(std::int64_t count) {
    z_stream s{};
    deflateInit(&s, 9);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    std::string result;
    while (count >= 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(count, zeros.size()));
        count -= static_cast<std::int64_t>(piece);
        const int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        s.next_in = zeros.data();
        s.avail_in = static_cast<uInt>(piece);
        int r;
        do {
            s.next_out = out.data();
            s.avail_out = static_cast<uInt>(out.size());
            r = deflate(&s, flush);
            result.append(reinterpret_cast<char*>(out.data()), out.size() - s.avail_out);
        } while (s.avail_out == 0);
        if (r == Z_STREAM_END) break;
    }
    deflateEnd(&s);
    return result;
}

// Rows whose archive is damaged so that it does not open: the store keeps it aside.
Row Damaged(std::string name, std::function<std::string()> make, const std::string& error) {
    return Row{std::move(name), std::move(make), error, {}, false, StoreOutcome::SetAside, {}, ""};
}
// Rows that open and extract as they should.
Row Sound(std::string name, std::function<std::string()> make, std::map<std::string, std::string> files,
          StoreOutcome store, std::vector<TTaskRecord> records = {}) {
    return Row{std::move(name), std::move(make), "", std::move(files), false, store, std::move(records), ""};
}
// Rows that open but whose member cannot be extracted: the store's load ends with the error box.
Row BadMember(std::string name, std::function<std::string()> make, int index = 0) {
    return Row{std::move(name), std::move(make), MemberCorrupt(index), {}, false, StoreOutcome::Refused, {}, ""};
}

// A member written under this stored name, or with this folder when withPath.
std::string NamedMember(const std::string& name, const std::string& folder = {}) {
    ArchiveImage image;
    image.AddMember(name, BaseWork(), true);
    if (!folder.empty()) image.Entries[0].FilePath = MakeEntry("", folder).FilePath;
    return image.Bytes();
}

std::vector<Row> Rows() {
    std::vector<Row> rows;

    // Files too short to hold a trailer, and one exactly a trailer long. Those of zeros (and the empty
    // one), which a power cut leaves of an unsynced copy, open as archives without members: they hold no
    // work file, so the store keeps them aside as damaged.
    rows.push_back(Sound(
        "Empty", [] { return std::string(); }, {}, StoreOutcome::SetAside));
    for (int n = 1; n <= 35; ++n) {
        rows.push_back(Damaged(
            "Short" + std::to_string(n),
            [n] {
                std::string s(static_cast<std::size_t>(n), '\0');
                for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(0x5A + 37 * i);
                return s;
            },
            Corrupted));
    }
    for (int n : {1, 4, 20, 35, 36})
        rows.push_back(Sound(
            "Zeros" + std::to_string(n), [n] { return std::string(static_cast<std::size_t>(n), '\0'); }, {},
            StoreOutcome::SetAside));
    for (int n : {5, 8, 21, 35, 36})
        rows.push_back(Damaged(
            "ZeroCrcThenFF" + std::to_string(n),
            [n] { return std::string(4, '\0') + std::string(static_cast<std::size_t>(n - 4), '\xFF'); }, FileList));
    rows.push_back(Damaged(
        "TrailerOnlyClaimingAnEntry",
        [] { return WithTrailer(std::string(36, '\0'), [](TZLBArchiveInfo& i) { i.FileCount = 1; }); }, FileList));

    // One flipped byte anywhere before the trailer, and in the stored CRC itself.
    const std::size_t size = BaseBytes().size();
    for (std::size_t at = 0; at < size - ZLBTrailerSize + 4; ++at) {
        rows.push_back(Damaged(
            "FlippedByte" + std::to_string(at),
            [at] {
                std::string s = BaseBytes();
                s[at] = static_cast<char>(s[at] ^ 0xFF);
                return s;
            },
            Corrupted));
    }

    // A forged trailer whose CRC matches, for both registry forms.
    for (const bool compressed : {true, false}) {
        const std::string form = compressed ? "Compressed" : "Plain";
        auto base = [compressed] {
            ArchiveImage image = BaseImage();
            image.CompressRegistry = compressed;
            return image.Bytes();
        };
        const std::vector<std::pair<std::string, std::function<void(TZLBArchiveInfo&)>>> forged = {
            {"RegistryOffsetPastTheEnd", [](TZLBArchiveInfo& i) { i.RegistryOffset += 10000; }},
            {"RegistryOffsetNegative", [](TZLBArchiveInfo& i) { i.RegistryOffset = -1; }},
            {"FileCountMinusOne", [](TZLBArchiveInfo& i) { i.FileCount = -1; }},
            {"FileCountMaxInt", [](TZLBArchiveInfo& i) { i.FileCount = 0x7FFFFFFF; }},
            // 8073247 entries of 532 bytes are 2^32 + 108 bytes: 108 in 32-bit arithmetic.
            {"FileCountWrapping32Bits", [](TZLBArchiveInfo& i) { i.FileCount = 8073247; }},
        };
        for (const auto& [what, change] : forged)
            rows.push_back(Damaged(
                what + form, [base, change] { return WithTrailer(base(), change); }, FileList));
    }

    // The compressed registry.
    rows.push_back(Damaged(
        "RegistryCutShort",
        [] {
            const ArchiveImage image = BaseImage();
            const std::string reg = image.RegistryBytes();
            return WithRegistry(image, reg.substr(0, reg.size() - 8), 1);
        },
        FileList));
    rows.push_back(Sound(
        "RegistryFollowedByGarbage",
        [] {
            const ArchiveImage image = BaseImage();
            return WithRegistry(image, image.RegistryBytes() + std::string(100, '\x9C'), 1);
        },
        {{"Ordelin.dat.unp", BaseWork()}}, StoreOutcome::Loads, BaseRecords()));
    rows.push_back(Damaged(
        "RegistryBadAdler",
        [] {
            const ArchiveImage image = BaseImage();
            std::string reg = image.RegistryBytes();
            reg.back() = static_cast<char>(reg.back() ^ 0x01);
            return WithRegistry(image, reg, 1);
        },
        FileList));
    rows.push_back(Damaged(
        "RegistryInflatingOneByteShort",
        [] {
            const ArchiveImage image = BaseImage();
            const std::string plain = PlainRegistry(image);
            return WithRegistry(image, Deflate(plain.substr(0, plain.size() - 1)), 1);
        },
        FileList));
    rows.push_back(Damaged(
        "RegistryInflatingToAGigabyte",
        [] {
            // Entries of zero bytes, 2018366 of them: just over a gigabyte from about a megabyte.
            const std::int32_t count = 2018366;
            return WithRegistry(BaseImage(), DeflateZeros(std::int64_t(count) * std::int64_t(ZLBEntrySize)), count);
        },
        FileList));

    // Members that do not fit their data.
    rows.push_back(Row{"MembersOverlapping",
                       [] {
                           ArchiveImage image = BaseImage();
                           TZLBFileEntry other = MakeEntry("other.txt");
                           other.DataOffset = 0;  // inside member 0
                           other.StoredSize = other.FileSize = 20;
                           other.Stored = 1;
                           other.CRC = Crc32("not what lies there!");
                           image.Entries.push_back(other);
                           return image.Bytes();
                       },
                       MemberCorrupt(1),
                       {},
                       false,
                       StoreOutcome::Loads,
                       BaseRecords(),
                       ""});
    rows.push_back(BadMember("MemberOverlappingTheRegistry", [] {
        ArchiveImage image = BaseImage();
        image.Entries[0].StoredSize += 10;
        return image.Bytes();
    }));
    rows.push_back(BadMember("StoredFileSizeLargerThanTheData", [] {
        ArchiveImage image;
        image.AddMember("Ordelin.dat.unp", BaseWork(), false);
        image.Entries[0].FileSize += 1;
        return image.Bytes();
    }));
    rows.push_back(Row{"CompressedFileSizeLargerThanTheData",
                       [] {
                           // The entry describes four records; the stream holds only the first three.
                           ArchiveImage image = BaseImage();
                           const std::string four = BaseWork() + RecordsImage({MakeRecord("P", "lost")});
                           image.Entries[0].FileSize = static_cast<std::int32_t>(four.size());
                           image.Entries[0].CRC = Crc32(four);
                           return image.Bytes();
                       },
                       MemberCorrupt(0),
                       {},
                       false,
                       StoreOutcome::Loads,
                       BaseRecords(),
                       ""});
    rows.push_back(BadMember("ZlibMemberBadHeader", [] {
        ArchiveImage image = BaseImage();
        image.Data[0] = static_cast<char>(image.Data[0] ^ 0x0F);
        return image.Bytes();
    }));
    rows.push_back(BadMember("ZlibMemberReservedBlockType", [] {
        ArchiveImage image = BaseImage();
        image.Data[2] = static_cast<char>(image.Data[2] | 0x07);
        return image.Bytes();
    }));
    rows.push_back(BadMember("ZlibMemberBadAdler", [] {
        ArchiveImage image = BaseImage();
        image.Data.back() = static_cast<char>(image.Data.back() ^ 0x01);
        return image.Bytes();
    }));
    rows.push_back(BadMember("StoredByteSeven", [] {
        ArchiveImage image = BaseImage();
        image.Entries[0].Stored = 7;
        return image.Bytes();
    }));

    // Member names that would leave the folder, or that name nothing.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"DotDot", ".."},
        {"DotDotSlashX", "../x"},
        {"DotDotBackslashX", "..\\x"},
        {"ClimbingTwice", "a/../../x"},
        {"Absolute", "/abs"},
        {"Drive", "C:\\x"},
        {"NetworkShare", "\\\\srv\\share\\x"},
        {"EmptyName", ""},
        {"NulInName", std::string("a\0b", 3)},
    };
    // The store extracts only its work file, so to it these archives hold no database: set aside.
    for (const auto& [what, name] : names) {
        Row row = BadMember("Name" + what, [name] { return NamedMember(name); });
        row.Store = StoreOutcome::SetAside;
        rows.push_back(row);
    }

    // A member under the database's own name: extracted into the database's folder it would empty the
    // database while it is read. Into another folder it is an ordinary file. The store never extracts it.
    rows.push_back(Sound(
        "MemberNamedLikeTheDatabase", [] { return NamedMember("Ordelin.dat"); }, {{"Ordelin.dat", BaseWork()}},
        StoreOutcome::SetAside));

    // Stored folders, extracted with paths: those that climb or name a drive are refused; the rest stay
    // below the destination. The store looks for its work file under the bare name it writes, without a
    // folder, so none of these holds its database: each is set aside whole.
    struct PathRow {
        std::string what, folder;
        bool refused;
        std::string landsAt;
    };
    const std::vector<PathRow> folders = {
        {"DotDot", "..\\", true, ""},
        {"DotDotInside", "\\a\\..\\..\\", true, ""},
        {"Drive", "C:\\x\\", true, ""},
        {"Absolute", "/abs/", false, "abs/Ordelin.dat.unp"},
        {"NetworkShare", "\\\\srv\\share\\", false, "srv/share/Ordelin.dat.unp"},
    };
    for (const PathRow& p : folders) {
        Row row{"Folder" + p.what,
                [p] { return NamedMember("Ordelin.dat.unp", p.folder); },
                p.refused ? MemberCorrupt(0) : "",
                {},
                true,
                StoreOutcome::SetAside,
                {},
                ""};
        if (!p.refused) row.Files = {{p.landsAt, BaseWork()}};
        rows.push_back(row);
    }

    // Work files that are not whole runs of records, and records whose fields claim too much.
    rows.push_back(Sound(
        "WorkFileNotAMultipleOf368", [] { return DatabaseImage(BaseWork() + std::string(100, 'z')); },
        {{"Ordelin.dat.unp", BaseWork() + std::string(100, 'z')}}, StoreOutcome::Loads, BaseRecords()));
    {
        std::vector<TTaskRecord> odd = BaseRecords();
        odd[0].ProgramName.Length = 200;  // beyond its 99 characters
        std::memset(odd[0].ProgramName.Chars, 'N', sizeof odd[0].ProgramName.Chars);
        odd[1].ProgramName.Length = 255;
        odd[1].Text.Length = 255;
        std::memset(odd[1].Text.Chars, 'T', sizeof odd[1].Text.Chars);
        odd[2].Status = 7;
        odd[2].Date = 1e300;  // no calendar date
        const std::string image = RecordsImage(odd);
        rows.push_back(Sound(
            "RecordsWithLengthsBeyondTheirFields", [image] { return DatabaseImage(image); },
            {{"Ordelin.dat.unp", image}}, StoreOutcome::Loads, odd));
    }
    return rows;
}

// Absolute places a climbing or absolute name might reach.
const std::vector<std::string> EscapeTargets = {"/abs", "/x", "/srv", "/a", "/Ordelin.dat.unp"};

std::map<std::string, bool> EscapeTargetsExist() {
    std::map<std::string, bool> out;
    for (const std::string& p : EscapeTargets) out[p] = fs::exists(p);
    return out;
}

class BadInput : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { TaskSlots.Reset(); }
    void TearDown() override { TaskSlots.Reset(); }

    // Fixed buffers of the reader plus what the file itself holds.
    static std::size_t Budget(std::size_t fileSize, std::size_t fixed) { return fixed + 2 * fileSize; }

    ScratchFolder Scratch;
};

TEST_P(BadInput, ArchiveGivesItsErrorAndWritesOnlyIntoTheFolder) {
    const Row& row = GetParam();
    const std::string input = row.Make();
    fs::create_directories(Scratch.File("in"));
    fs::create_directories(Scratch.File("out/deep/dest"));
    const std::string path = Scratch.File("in/Ordelin.dat");
    WriteFileBytes(path, input);
    const TreeSnapshot before = SnapshotTree(Scratch.Path());
    const auto escapesBefore = EscapeTargetsExist();

    std::string error;
    const std::size_t peak = PeakHeapDuring([&] {
        TZLBArchive archive;
        archive.SetCheckCRC(true);
        archive.SetExtractWithPath(row.WithPath);
        try {
            archive.OpenArchive(path);
            archive.ExtractArchive(Scratch.File("out/deep/dest/"));
            archive.CloseArchive();
        } catch (const EZLBError& e) {
            error = e.what();
        } catch (const std::exception& e) {
            error = std::string("unexpected error: ") + e.what();
        }
    });

    EXPECT_EQ(error, row.ArchiveError);
    EXPECT_LE(peak, Budget(input.size(), 256 * 1024)) << "bytes held for a file of " << input.size();
    EXPECT_EQ(ReadFileBytes(path), input) << "the archive was changed";
    const TreeSnapshot after = SnapshotTree(Scratch.Path());
    EXPECT_EQ(WithoutSubtree(after, "out/deep/dest"), WithoutSubtree(before, "out/deep/dest"))
        << "something was written outside the destination";
    EXPECT_EQ(EscapeTargetsExist(), escapesBefore);
    if (row.ArchiveError.empty()) {
        std::map<std::string, std::string> files;
        for (const auto& [rel, content] : after)
            if (rel.rfind("out/deep/dest/", 0) == 0 && content != "<dir>") files[rel.substr(14)] = content;
        EXPECT_EQ(files, row.Files);
    }
}

TEST_P(BadInput, StoreKeepsTheUsersBytesAndSaysWhatHappened) {
    const Row& row = GetParam();
    const std::string input = row.Make();
    fs::create_directories(Scratch.File("db"));
    fs::create_directories(Scratch.File("elsewhere"));
    WriteFileBytes(Scratch.File("elsewhere/keep.txt"), "untouched");
    const std::string path = Scratch.File("db/Ordelin.dat");
    WriteFileBytes(path, input);
    const TreeSnapshot before = SnapshotTree(Scratch.Path());
    const auto escapesBefore = EscapeTargetsExist();

    FakeTaskView view;
    view.Name = "P";
    std::string thrown;
    bool loaded = false;
    const std::size_t peak = PeakHeapDuring([&] {
        TZLBArchive archive;
        TTaskStore store(view, archive);
        try {
            store.LoadDatabase(path);
        } catch (const std::exception& e) {
            thrown = e.what();
        }
        loaded = store.Loaded();
    });

    EXPECT_LE(peak, Budget(input.size(), 1024 * 1024)) << "bytes held for a file of " << input.size();
    EXPECT_EQ(WithoutSubtree(SnapshotTree(Scratch.Path()), "db"), WithoutSubtree(before, "db"))
        << "something was written outside the database folder";
    EXPECT_EQ(EscapeTargetsExist(), escapesBefore);
    const auto damaged = FilesStartingWith(Scratch.File("db"), "Ordelin.dat.damaged-");

    switch (row.Store) {
    case StoreOutcome::Loads: {
        EXPECT_TRUE(loaded);
        EXPECT_EQ(thrown, "");
        EXPECT_TRUE(view.Messages.empty()) << view.Messages.front();
        EXPECT_EQ(ReadFileBytes(path), input);
        for (int i = 0; i < TTaskSlots::Count; ++i) {
            if (static_cast<std::size_t>(i) < row.Records.size())
                EXPECT_TRUE(SameImage(TaskSlots[i], row.Records[static_cast<std::size_t>(i)])) << "slot " << i;
            else
                EXPECT_TRUE(TaskSlots[i].ProgramName.Empty() && TaskSlots[i].Text.Empty()) << "slot " << i;
        }
        break;
    }
    case StoreOutcome::SetAside: {
        ASSERT_EQ(damaged.size(), 1u) << "the damaged file must be kept, once";
        const auto& [name, bytes] = *damaged.begin();
        EXPECT_EQ(bytes, input);
        EXPECT_EQ(view.Messages, std::vector<std::string>{TaskMessages::DamagedKept(Scratch.File("db/" + name))});
        EXPECT_EQ(thrown, "");
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(LiveSlots().empty());
        const auto fresh = ReadDatabase(path, Scratch.File("probe"));
        ASSERT_TRUE(fresh.has_value()) << "no usable database in the file's place";
        EXPECT_EQ(fresh->size(), 1u);
        break;
    }
    case StoreOutcome::Refused:
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(!view.Messages.empty() || !thrown.empty()) << "the user was told nothing";
        if (!row.StoreThrows.empty()) {
            EXPECT_EQ(thrown.rfind(row.StoreThrows, 0), 0u) << thrown;
        } else if (!thrown.empty()) {
            EXPECT_EQ(thrown, row.ArchiveError);
        }
        EXPECT_TRUE(damaged.empty());
        EXPECT_EQ(ReadFileBytes(path), input);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInput, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.Name; });

}  // namespace
