// ExtractArchive: target folders and names, replace decisions, verification, progress and failures.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "platform/FileError.h"

using namespace ztest;

namespace {

using Calls = std::vector<std::pair<std::string, int>>;

// Runs ExtractArchive on archives built member by member or assembled from raw bytes, then
// compares the scratch folder and the recorded events with the expected ones. The source files
// under src stay on disk after archiving and serve as the reference for the extracted copies.
// Tests that list progress calls assign the handler after the members are added, so calls from
// adding do not mix with those from extracting. Failures are compared by text, except those of the
// file layer, which are recognised by type.
class ZLBExtract : public ScratchTest {
protected:
    // Three members: a.txt (text, compressed), b.bin (noise, plain), c.txt (text, compressed).
    void ThreeMembers(const std::string& name) {
        TZLBArchive a;
        a.CreateArchive(name);
        AddMember(a, P("src/a.txt"), TextLike(10000, 1));
        AddMember(a, P("src/b.bin"), Random(5000));
        AddMember(a, P("src/c.txt"), TextLike(7000, 2));
    }
    void SetUp() override {
        ScratchTest::SetUp();
        std::filesystem::create_directories(root / "src");
    }
};

// With no members there is nothing to walk through, yet the closing progress call still comes,
// with the archive name and 0.
TEST_F(ZLBExtract, ArchiveWithoutMembersWritesNothing) {
    WriteAll(P("empty.zlb"), BuildArchive({}, {}));
    TZLBArchive a;
    a.OpenArchive(P("empty.zlb"));
    Calls calls;
    a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
    int extracted = 0;
    a.OnFileExtracted = [&](const std::string&) { ++extracted; };
    a.ExtractArchive(P("out/"));
    EXPECT_EQ(calls, (Calls{{P("empty.zlb"), 0}}));
    EXPECT_EQ(extracted, 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"empty.zlb"}));
}

TEST_F(ZLBExtract, EveryMemberComesBackIntact) {
    ThreeMembers(P("x.zlb"));
    TZLBArchive a;
    a.SetCheckCRC(true);
    a.OpenArchive(P("x.zlb"));
    a.ExtractArchive(P("out/"));
    for (const char* f : {"a.txt", "b.bin", "c.txt"})
        EXPECT_EQ(ReadAll(P(std::string("out/") + f)), ReadAll(P(std::string("src/") + f))) << f;
    EXPECT_EQ(a.GetFileCount(), 3) << "the archive stays open";
}

// Zero bytes give no piece to report, but the member still counts as extracted and raises its
// event. The old text must be gone, so the target has to be emptied even though there is no data
// to write.
TEST_F(ZLBExtract, EmptyMemberEmptiesTheTarget) {
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("src/e.txt"), {});
    WriteAll(P("out/e.txt"), std::string("old contents"));
    a.SetCheckCRC(true);
    Calls calls;
    std::vector<std::string> done;
    a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
    a.OnFileExtracted = [&](const std::string& f) { done.push_back(f); };
    a.ExtractArchive(P("out/"));
    EXPECT_TRUE(std::filesystem::exists(P("out/e.txt")));
    EXPECT_EQ(std::filesystem::file_size(P("out/e.txt")), 0u);
    EXPECT_EQ(calls, (Calls{{P("x.zlb"), 0}})) << "no progress for an empty member";
    EXPECT_EQ(done, (std::vector<std::string>{P("out/e.txt")}));
}

// The event name and the written path differ. The event is the caller's folder text followed
// directly by the file name, without the stored path: folder /o2 gives /o2a.txt, while the file
// lands in o2/a.txt. In the written path, stored backslashes become folder separators and runs of
// separators collapse, as in the o4 row.
TEST_F(ZLBExtract, TargetFolderAndEventName) {
    struct Case {
        std::string folder;
        bool withPath;
        std::string storedPath;
        std::string written;  // relative to the scratch folder
        std::string event;
    };
    const std::string r = root.string();
    const std::vector<Case> cases = {
        {r + "/o1/", true, "\\docs\\", "o1/docs/a.txt", r + "/o1/a.txt"},
        {r + "/o2", false, "\\docs\\", "o2/a.txt", r + "/o2a.txt"},
        {r + "//o3//", false, "", "o3/a.txt", r + "//o3//a.txt"},
        {r + "/o4/", true, "\\\\docs\\\\sub\\", "o4/docs/sub/a.txt", r + "/o4/a.txt"},
        {r + "/o5", true, "docs\\", "o5docs/a.txt", r + "/o5a.txt"},  // joined as given
        // A backslash in the caller's folder is part of a name on POSIX: the folder "o6\" inside the scratch one.
        {r + "/o6\\", false, "", "o6\\/a.txt", r + "/o6\\a.txt"},
        {r + "/o7/", true, "", "o7/a.txt", r + "/o7/a.txt"},
    };
    const Bytes data = {'a', 'b', 'c'};
    for (const Case& c : cases) {
        // The entry is made by hand so that a row can choose its stored path freely. The three
        // bytes go in plain, so both sizes are 3.
        WriteAll(P("p.zlb"), BuildArchive(data, {Entry("a.txt", 3, 3, 0, Crc(data), 1, c.storedPath)}));
        TZLBArchive a;
        a.SetExtractWithPath(c.withPath);
        a.OpenArchive(P("p.zlb"));
        std::vector<std::string> events;
        a.OnFileExtracted = [&](const std::string& f) { events.push_back(f); };
        a.ExtractArchive(c.folder);
        EXPECT_EQ(ReadAll(P(c.written)), data) << c.folder << " + " << c.storedPath;
        EXPECT_EQ(events, std::vector<std::string>{c.event});
    }
}

// The handler is asked about b.bin alone, as the other two targets do not exist yet. Its flag
// arrives as false, so a handler that leaves it untouched keeps the old file. A kept file raises
// no extracted event, hence 2 events in place of 3.
TEST_F(ZLBExtract, ReplaceDecisions) {
    ThreeMembers(P("x.zlb"));
    struct Case {
        const char* what;
        bool assign, answer;
        bool overwritten;
    };
    for (const Case& c : std::vector<Case>{{"no handler", false, false, true},
                                           {"handler says no", true, false, false},
                                           {"handler says yes", true, true, true}}) {
        std::filesystem::remove_all(root / "out");
        std::filesystem::create_directories(root / "out");
        WriteAll(P("out/b.bin"), std::string("mine"));
        TZLBArchive a;
        a.OpenArchive(P("x.zlb"));
        std::vector<std::string> asked, done;
        if (c.assign)
            a.OnReplaceFile = [&](const std::string& f, bool& replace) {
                EXPECT_FALSE(replace);
                asked.push_back(f);
                replace = c.answer;
            };
        a.OnFileExtracted = [&](const std::string& f) { done.push_back(f); };
        a.ExtractArchive(P("out/"));
        // The path the component writes, in the platform's separators.
        const std::string target = (root / "out" / "b.bin").string();
        EXPECT_EQ(asked, c.assign ? std::vector<std::string>{target} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(ReadAll(P("out/b.bin")) == ReadAll(P("src/b.bin")), c.overwritten) << c.what;
        EXPECT_EQ(done.size(), c.overwritten ? 3u : 2u) << c.what;
        EXPECT_EQ(ReadAll(P("out/c.txt")), ReadAll(P("src/c.txt"))) << "later members still come out";
    }
}

// A changed member in an archive whose CRC has been brought up to date.
TEST_F(ZLBExtract, DamagedMemberIsCorrupt) {
    ThreeMembers(P("x.zlb"));
    const Bytes good = ReadAll(P("x.zlb"));
    TZLBArchive reader;
    reader.OpenArchive(P("x.zlb"));
    TZLBFileEntry e0, e1;
    // DataOffset serves below as a direct index into the file, because member data begins at the
    // file's first byte.
    reader.GetFileEntry(0, e0);
    reader.GetFileEntry(1, e1);
    ASSERT_EQ(e0.Stored, 0);
    ASSERT_EQ(e1.Stored, 1);
    reader.CloseArchive();

    struct Case {
        const char* what;
        std::size_t flip;
        bool checkCrc;
        std::string error;
        int index;  // the member whose file stays as written
    };
    // A plain member with checking off lets the changed byte through, so no error is expected. A
    // compressed member fails even then, because decompression notices the change.
    const std::vector<Case> cases = {
        {"plain member, verified", std::size_t(e1.DataOffset) + 100, true, "File (1) is corrupt", 1},
        {"plain member, not verified", std::size_t(e1.DataOffset) + 100, false, "", -1},
        {"compressed member", std::size_t(e0.DataOffset) + e0.StoredSize / 2, false, "File (0) is corrupt", 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root / "out");
        Bytes bad = good;
        // XOR with 0xFF changes all eight bits, so the byte differs whatever it was. Reseal then
        // renews the archive's CRC, so that the damage is met during extraction and not on
        // opening.
        bad[c.flip] ^= 0xFF;
        Reseal(bad);
        WriteAll(P("bad.zlb"), bad);
        TZLBArchive a;
        a.SetCheckCRC(c.checkCrc);
        a.OpenArchive(P("bad.zlb"));
        Calls calls;
        a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
        EXPECT_EQ(ErrorOf([&] { a.ExtractArchive(P("out/")); }), c.error) << c.what;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), std::make_pair(P("bad.zlb"), 0)) << "the last call still comes";
        // Verification follows writing: b.bin already has its full 5000 bytes when the mismatch is
        // found, and it is left in place. The first failure ends the run, so c.txt is not reached.
        if (c.index == 1) {
            EXPECT_EQ(ReadAll(P("out/a.txt")), ReadAll(P("src/a.txt")));
            EXPECT_EQ(std::filesystem::file_size(P("out/b.bin")), 5000u);
            EXPECT_FALSE(std::filesystem::exists(P("out/c.txt")));
        }
        if (c.index == 0) {
            EXPECT_FALSE(std::filesystem::exists(P("out/b.bin")));
        }
    }
}

// The 32768 bytes are reported in eight pieces of 4096, 12.5 percent apart. Halves go to the even
// neighbour: 12.5 becomes 12, 37.5 becomes 38, 62.5 becomes 62 and 87.5 becomes 88.
TEST_F(ZLBExtract, ProgressPerPieceWithHalvesToEven) {
    TZLBArchive a;
    a.CreateArchive(P("x.zlb"));
    AddMember(a, P("src/m.txt"), TextLike(32768));
    Calls calls;
    a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
    a.ExtractArchive(P("out/"));
    const std::string m = "Extracting m.txt";
    EXPECT_EQ(calls, (Calls{{m, 12}, {m, 25}, {m, 38}, {m, 50}, {m, 62}, {m, 75}, {m, 88}, {m, 100}, {P("x.zlb"), 0}}));
}

TEST_F(ZLBExtract, FailuresAndWhatTheyLeave) {
    ThreeMembers(P("x.zlb"));
    WriteAll(P("blocker"), std::string("a file where a folder should be"));
    std::filesystem::create_directories(root / "dirs" / "b.bin");  // a folder where a file should be
    struct Case {
        const char* what;
        std::string folder;
        std::function<void(TZLBArchive&)> arm;
        std::string error;  // empty: a file-layer error
        bool lastCall;
    };
    // The dirs row gets past a.txt and fails at b.bin. The replace row extracts into src, where
    // the originals already exist, so its handler is asked at the first member.
    const std::vector<Case> cases = {
        {"folder is a file", P("blocker/"), nullptr, "Unable to create destination path", true},
        {"empty folder", "", nullptr, "Unable to create destination path", true},
        {"target cannot be created", P("dirs/"), nullptr, "", true},
        {"progress handler", P("o1/"),
         [](TZLBArchive& a) {
             // This handler takes the place of the recording one, so calls stays empty and
             // lastCall is false. What it throws is reported as a corrupt member, while exceptions
             // from the other two handlers reach the caller unchanged.
             a.OnProgress = [](const std::string& m, int) {
                 if (m == "Extracting b.bin") throw std::runtime_error("stop");
             };
         },
         "File (1) is corrupt", false},
        {"extracted handler passes on", P("o2/"),
         [](TZLBArchive& a) { a.OnFileExtracted = [](const std::string&) { throw std::runtime_error("mine"); }; },
         "mine", true},
        {"replace handler passes on", P("src/"),
         [](TZLBArchive& a) { a.OnReplaceFile = [](const std::string&, bool&) { throw std::runtime_error("ask"); }; },
         "ask", true},
    };
    for (const Case& c : cases) {
        TZLBArchive a;
        a.OpenArchive(P("x.zlb"));
        Calls calls;
        a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
        if (c.arm) c.arm(a);
        // The catching clause tells the kinds apart: a file-layer failure is right just where
        // error is empty, and a runtime_error passed on by a handler lands in the last clause.
        try {
            a.ExtractArchive(c.folder);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const ordelin::platform::FileError& e) {
            EXPECT_EQ(c.error, "") << c.what << ": " << e.what();
        } catch (const EZLBError& e) {
            EXPECT_EQ(e.what(), c.error) << c.what;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.error) << c.what;
        }
        if (c.lastCall) {
            ASSERT_FALSE(calls.empty()) << c.what;
            EXPECT_EQ(calls.back(), std::make_pair(P("x.zlb"), 0)) << c.what;
        }
        EXPECT_EQ(a.GetFileCount(), 3) << "the archive stays open";
    }
    // With no archive open the refusal comes before any progress, so even the closing call is
    // missing.
    TZLBArchive closed;
    int calls = 0;
    closed.OnProgress = [&](const std::string&, int) { ++calls; };
    EXPECT_EQ(ErrorOf([&] { closed.ExtractArchive(P("o/")); }), "No archive is currently open");
    EXPECT_EQ(calls, 0);
}

}  // namespace
