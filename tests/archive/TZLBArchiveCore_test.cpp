// The component's core: construction, the archive states, look-up, entries, progress and events.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include <cerrno>
#include <functional>

#include "archive/ZLBPercentage.h"
#include "platform/FaultInjection.h"

using namespace ztest;

namespace {

// Exercises TZLBArchive from construction to destruction and checks the state, error, entries or
// events that each step leaves. Many tests take the closed file made by TwoMembers, open it with a
// new component and let an Events record the progress calls in order and count the openings.
// Damaged archives come from BuildArchive, whose trailer CRC matches even when the rest is forged,
// so the failure arises behind that check. The tables of failures give each row its own component,
// which keeps one failed state from reaching the next. Percentage rounding and TComponent
// ownership are tested on their own.
struct Events {
    std::vector<std::pair<std::string, int>> progress;
    int opened = 0;
    // The handlers keep a pointer to this Events, so it must stay in place while the archive can
    // still call them. Tests declare it after the archive and thus lose it first, which relies on
    // destruction raising no progress, as DestructionRaisesNoProgress checks.
    void Attach(TZLBArchive& a) {
        a.OnProgress = [this](const std::string& m, int p) { progress.emplace_back(m, p); };
        a.OnArchiveOpened = [this](TZLBArchive&) { ++opened; };
    }
};

class ZLBCore : public ScratchTest {
protected:
    // A two-member archive on disk, closed.
    std::string TwoMembers() {
        // Other tests count on this order: a.txt is index 0 and B.log index 1. The local component
        // is destroyed on return, before the caller opens the file. Both sources stay in root, so
        // a test can try to add a.txt again.
        TZLBArchive a;
        a.CreateArchive(P("two.zlb"));
        AddMember(a, P("a.txt"), TextLike(3000));
        AddMember(a, P("B.log"), TextLike(100, 3));
        return P("two.zlb");
    }
};

TEST_F(ZLBCore, DefaultsOfANewComponent) {
    TZLBArchive a;
    EXPECT_EQ(a.CompressionLevel(), fcDefault);
    EXPECT_FALSE(a.ExtractWithPath());
    EXPECT_FALSE(a.CheckCRC());
    EXPECT_FALSE(a.SavePaths());
    EXPECT_FALSE(a.RecursePaths());
    EXPECT_TRUE(a.ArchiveName().empty());
    EXPECT_FALSE(a.IsNewArchive());
    // With nothing open, count and look-up raise. After a failed open that keeps its name they
    // answer 0 and -1 instead.
    EXPECT_EQ(ErrorOf([&] { a.GetFileCount(); }), "No archive is currently open");
    EXPECT_EQ(ErrorOf([&] { a.FindFile("a.txt"); }), "No archive is currently open");
}

TEST_F(ZLBCore, OpenWithAnEmptyNameOnlyCloses) {
    TZLBArchive a;
    Events ev;
    ev.Attach(a);
    // An empty name is no error: the call returns false, and the single progress event comes from
    // closing whatever was open before.
    EXPECT_FALSE(a.OpenArchive(""));
    EXPECT_EQ(ev.progress, (std::vector<std::pair<std::string, int>>{{"", 0}}));
    EXPECT_EQ(ev.opened, 0);
    EXPECT_EQ(ErrorOf([&] { a.GetFileCount(); }), "No archive is currently open");
}

// The state each failed open leaves: the name kept (count 0, look-up -1) or forgotten (both raise).
TEST_F(ZLBCore, FailedOpensLeaveTheirStates) {
    WriteAll(P("garbage.zlb"), Random(100));
    // The forged trailer claims two entries of 532 bytes, 1064 in all, where only 532 lie before
    // it. It is static because the lambda returns its address, which BuildArchive reads after the
    // lambda has ended.
    WriteAll(P("noregistry.zlb"), BuildArchive({}, {Entry("a", 0, 0, 0, 0, 1)}, false, [] {
                 static TZLBArchiveInfo t{};
                 t.FileCount = 2;  // one entry lies there, two are claimed
                 return &t;
             }()));
    struct Case {
        std::string file, error;
        bool nameKept;
    };
    const std::vector<Case> cases = {
        {P("missing.zlb"), "Archive file not found", true},
        {P("garbage.zlb"), "The archive file appears to be corrupted", false},
        {P("noregistry.zlb"), "Unable to read archive file list", false},
        {root.string(), "Archive file not found", true},  // a folder is no archive file
    };
    for (const Case& c : cases) {
        TZLBArchive a;
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(c.file); }), c.error) << c.file;
        // The name survives when no archive file could be reached and is dropped when one was read
        // and found bad. With the name kept, count and look-up still answer, and only extraction,
        // which needs the file, raises.
        if (c.nameKept) {
            EXPECT_EQ(a.ArchiveName(), c.file);
            EXPECT_EQ(a.GetFileCount(), 0);
            EXPECT_EQ(a.FindFile("a"), -1);
            EXPECT_EQ(ErrorOf([&] { a.ExtractArchive(P("o/")); }), "Unable to open file (" + c.file + ")");
        } else {
            EXPECT_TRUE(a.ArchiveName().empty());
            EXPECT_EQ(ErrorOf([&] { a.GetFileCount(); }), "No archive is currently open");
        }
    }
}

// Every failure names its kind, so a caller tells damage from an unreachable file without reading the text.
TEST_F(ZLBCore, FailuresCarryTheirKind) {
    const std::string two = TwoMembers();
    WriteAll(P("garbage.zlb"), Random(100));
    WriteAll(P("noregistry.zlb"), BuildArchive({}, {Entry("a", 0, 0, 0, 0, 1)}, false, [] {
                 static TZLBArchiveInfo t{};
                 t.FileCount = 2;
                 return &t;
             }()));
    // The entry claims 20 stored bytes from offset 0, but the data area holds 10. The registry
    // itself is sound, so opening succeeds and the damage shows only on extraction.
    WriteAll(P("badmember.zlb"), BuildArchive(Bytes(10, 'x'), {Entry("m.txt", 10, 20, 0, 0, 1)}, true));
    struct Case {
        const char* what;
        std::function<void(TZLBArchive&)> run;
        std::string message;
        TZLBErrorKind kind;
    };
    using K = TZLBErrorKind;
    const std::vector<Case> cases = {
        {"missing", [&](TZLBArchive& a) { a.OpenArchive(P("missing.zlb")); }, "Archive file not found", K::NotFound},
        {"garbage", [&](TZLBArchive& a) { a.OpenArchive(P("garbage.zlb")); },
         "The archive file appears to be corrupted", K::Corrupted},
        {"no registry", [&](TZLBArchive& a) { a.OpenArchive(P("noregistry.zlb")); }, "Unable to read archive file list",
         K::FileList},
        {"unreadable",
         [&](TZLBArchive& a) {
             // The fault is limited to this lambda, so the later rows can open the same file.
             ordelin::platform::FaultScope denied(1, EACCES, static_cast<unsigned>(ordelin::platform::FaultOp::Open));
             a.OpenArchive(two);
         },
         "Unable to open file (" + two + ")", K::FileLayer},
        {"member out of range",
         [&](TZLBArchive& a) {
             a.OpenArchive(P("badmember.zlb"));
             a.ExtractArchive(P("out/"));
         },
         "File (0) is corrupt", K::CorruptData},
        {"nothing open", [&](TZLBArchive& a) { a.GetFileCount(); }, "No archive is currently open", K::Other},
        {"bad index",
         [&](TZLBArchive& a) {
             a.OpenArchive(two);
             // It can stay unset, because index 2 is one past the last of two members and the call
             // raises.
             TZLBFileEntry e;
             a.GetFileEntry(2, e);
         },
         "Index out of bounds", K::Other},
        {"name taken",
         [&](TZLBArchive& a) {
             a.OpenArchive(two);
             // The file exists on disk; the name is taken inside the archive, where TwoMembers
             // stored it.
             a.AddFile(P("a.txt"));
         },
         "File already exists", K::Other},
        {"source missing",
         [&](TZLBArchive& a) {
             a.OpenArchive(two);
             a.AddFile(P("nowhere.txt"));
         },
         "Unable to open file (" + P("nowhere.txt") + ")", K::FileLayer},
    };
    for (const Case& c : cases) {
        TZLBArchive a;
        try {
            c.run(a);
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const EZLBError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
            EXPECT_EQ(e.Kind(), c.kind) << c.what;
        }
    }
}

TEST_F(ZLBCore, UnreadableFileIsUnableToOpen) {
    const std::string name = TwoMembers();
    TZLBArchive a;
    {
        ordelin::platform::FaultScope denied(1, EACCES, static_cast<unsigned>(ordelin::platform::FaultOp::Open));
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(name); }), "Unable to open file (" + name + ")");
    }
    // A file that is there but cannot be opened leaves the same state as a missing one: name kept,
    // no members.
    EXPECT_EQ(a.ArchiveName(), name);
    EXPECT_EQ(a.GetFileCount(), 0);
}

TEST_F(ZLBCore, OpenRaisesOpenedAndIdleProgress) {
    const std::string name = TwoMembers();
    TZLBArchive a;
    Events ev;
    ev.Attach(a);
    ASSERT_TRUE(a.OpenArchive(name));
    EXPECT_EQ(ev.opened, 1);
    // Close at the start, one registry piece (1064 bytes), then idle with the name.
    EXPECT_EQ(ev.progress,
              (std::vector<std::pair<std::string, int>>{{"", 0}, {"Extracting archive registry", 100}, {name, 0}}));
    EXPECT_EQ(a.GetFileCount(), 2);
}

TEST_F(ZLBCore, RegistryProgressComesPerPiece) {
    // 16 entries: 8512 bytes, read in pieces of 4096, 4096 and 320.
    TZLBArchive w;
    w.SetCompressionLevel(fcNone);
    w.CreateArchive(P("many.zlb"));
    for (int i = 0; i < 16; ++i) AddMember(w, P("f" + std::to_string(i)), Bytes{});
    w.CloseArchive();

    TZLBArchive a;
    Events ev;
    ev.Attach(a);
    a.OpenArchive(P("many.zlb"));
    std::vector<int> pct;
    for (const auto& [m, p] : ev.progress)
        if (m == "Extracting archive registry") pct.push_back(p);
    // The running totals 4096, 8192 and 8512 of 8512 bytes are 48.1, 96.2 and 100 percent, rounded
    // to whole numbers.
    EXPECT_EQ(pct, (std::vector<int>{48, 96, 100}));
}

TEST_F(ZLBCore, HandlerFailuresWhileOpening) {
    const std::string name = TwoMembers();
    struct Case {
        const char* what;
        std::function<void(TZLBArchive&)> arm;
        std::string error;
    };
    // A handler that throws while the list is being read, or from the opened event, is reported as
    // an unreadable list, and its own text is lost. The idle progress call comes after that stage,
    // so its exception reaches the caller as thrown.
    const std::vector<Case> cases = {
        {"opened handler",
         [](TZLBArchive& a) { a.OnArchiveOpened = [](TZLBArchive&) { throw std::runtime_error("x"); }; },
         "Unable to read archive file list"},
        {"progress while inflating",
         [](TZLBArchive& a) {
             a.OnProgress = [](const std::string& m, int) {
                 if (m == "Extracting archive registry") throw std::runtime_error("stop");
             };
         },
         "Unable to read archive file list"},
        {"progress at the end, passed on unchanged",
         [name](TZLBArchive& a) {
             a.OnProgress = [name](const std::string& m, int) {
                 if (m == name) throw std::runtime_error("idle handler");
             };
         },
         "idle handler"},
    };
    for (const Case& c : cases) {
        TZLBArchive a;
        c.arm(a);
        EXPECT_EQ(ErrorOf([&] { a.OpenArchive(name); }), c.error) << c.what;
    }
}

TEST_F(ZLBCore, CreateArchiveStartsWithoutAFile) {
    TZLBArchive a;
    Events ev;
    ev.Attach(a);
    a.CreateArchive(P("new.zlb"));
    EXPECT_EQ(a.GetFileCount(), 0);
    EXPECT_TRUE(a.IsNewArchive());
    EXPECT_FALSE(std::filesystem::exists(P("new.zlb")));
    EXPECT_EQ(ev.opened, 1);
    EXPECT_EQ(ev.progress.size(), 1u) << "only the close at its start";
    EXPECT_EQ(ErrorOf([&] { a.ExtractArchive(P("o/")); }), "Unable to open file (" + P("new.zlb") + ")");

    WriteAll(P("taken.zlb"), std::string("keep"));
    EXPECT_EQ(ErrorOf([&] { a.CreateArchive(P("taken.zlb")); }), "File already exists");
    EXPECT_EQ(ReadAll(P("taken.zlb")), (Bytes{'k', 'e', 'e', 'p'}));
    // The refused create ends the earlier new archive but leaves a count of 0 instead of raising,
    // like a failed open that keeps its name.
    EXPECT_EQ(a.GetFileCount(), 0);
    EXPECT_FALSE(a.IsNewArchive());
    a.CreateArchive("");
    EXPECT_EQ(ErrorOf([&] { a.GetFileCount(); }), "No archive is currently open");
}

TEST_F(ZLBCore, FindFileComparesPathAndNameIgnoringAsciiCase) {
    const std::string name = TwoMembers();
    TZLBArchive a;
    a.OpenArchive(name);
    struct Case {
        std::string key;
        int index;
    };
    // SavePaths is off and the members have no stored folder, so the bare name matches in either
    // case, while the full path to the same file does not.
    for (const Case& c : std::vector<Case>{{"A.TXT", 0}, {"b.LOG", 1}, {P("a.txt"), -1}, {"c.txt", -1}, {"a.tx", -1}})
        EXPECT_EQ(a.FindFile(c.key), c.index) << c.key;

    // Stored with a folder: the drive is dropped with SavePaths on, in every separator style.
    TZLBFileEntry e = Entry("a.txt", 0, 0, 0, 0, 1, "\\dir\\");
    const Bytes file = BuildArchive({}, {e, Entry("Ж.txt", 0, 0, 0, 0, 1)});
    WriteAll(P("p.zlb"), file);
    a.SetSavePaths(true);
    a.OpenArchive(P("p.zlb"));
    for (const Case& c : std::vector<Case>{{"C:\\dir\\a.txt", 0},
                                           {"D:\\DIR\\A.TXT", 0},
                                           {"/dir/a.txt", 0},
                                           {"\\dir\\b.txt", -1},
                                           {"a.txt", -1},
                                           {"\\dir\\", -1}})
        EXPECT_EQ(a.FindFile(c.key), c.index) << c.key;
    // Letters beyond A to Z must match exactly; "Ж" is a code page 1251 byte here, stored raw.
    EXPECT_EQ(a.FindFile("\xD0\x96.txt"), -1) << "a raw 1251 name is not UTF-8 Ж";
}

TEST_F(ZLBCore, EntriesByIndex) {
    const std::string name = TwoMembers();
    TZLBArchive a;
    a.OpenArchive(name);
    TZLBFileEntry e{};
    for (int bad : {-1, 2, 1000}) EXPECT_EQ(ErrorOf([&] { a.GetFileEntry(bad, e); }), "Index out of bounds") << bad;
    a.GetFileEntry(1, e);
    EXPECT_EQ(Name(e.FileName), "B.log");
    // Changing one bit makes the entry differ from the stored one, so the byte comparison below
    // can pass only if SetFileEntry really took it over.
    e.CRC ^= 1;
    a.SetFileEntry(1, e);
    TZLBFileEntry back{};
    a.GetFileEntry(1, back);
    EXPECT_EQ(std::memcmp(&e, &back, sizeof e), 0);
    EXPECT_EQ(ErrorOf([&] { a.SetFileEntry(2, e); }), "Index out of bounds");
    a.CloseArchive();
    // After a close, entry access reports a bad index even for 0, unlike GetFileCount, which says
    // that no archive is open.
    EXPECT_EQ(ErrorOf([&] { a.GetFileEntry(0, e); }), "Index out of bounds");
}

TEST(ZLBPercentage, RoundsHalvesToEven) {
    struct Case {
        std::int64_t pos, max;
        int pct;
    };
    // Exact halves go to the even neighbour: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38,
    // 1/200 is 0.5 and gives 0, 3/200 is 1.5 and gives 2. Other values round to the nearest, and a
    // maximum of 0 gives 0 instead of dividing.
    for (const Case& c : std::vector<Case>{{0, 8, 0},
                                           {1, 8, 12},
                                           {3, 8, 38},
                                           {5, 8, 62},
                                           {7, 8, 88},
                                           {8, 8, 100},
                                           {1, 3, 33},
                                           {2, 3, 67},
                                           {1, 200, 0},
                                           {3, 200, 2},
                                           {5, 0, 0}})
        EXPECT_EQ(ZLBPercentage(c.pos, c.max), c.pct) << c.pos << "/" << c.max;
}

TEST_F(ZLBCore, DestructionRaisesNoProgress) {
    const std::string name = TwoMembers();
    int calls = 0;
    {
        auto* a = new TZLBArchive;
        a->OpenArchive(name);
        // Set only after the open, so that calls counts nothing but what destruction raises.
        a->OnProgress = [&](const std::string&, int) { ++calls; };
        delete a;
    }
    EXPECT_EQ(calls, 0);
    // Through an owner as well.
    struct Owner : TComponent {};
    auto* owner = new Owner;
    auto* owned = new TZLBArchive(owner);
    owned->OpenArchive(name);
    owned->OnProgress = [&](const std::string&, int) { ++calls; };
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;
    EXPECT_EQ(calls, 0);
}

TEST(TComponent, OwnerDestroysWhatItOwnsAndForgetsWhatGoesFirst) {
    // Static, because the local class Probe cannot use the test's automatic variables. It is
    // cleared below, as it would keep its lines if the test ran again in the same process.
    static std::vector<std::string> log;
    struct Probe : TComponent {
        Probe(TComponent* o, std::string n) : TComponent(o), name(std::move(n)) {}
        ~Probe() override {
            // This body runs before the TComponent destructor, so a component logs itself before
            // the ones it owns are destroyed.
            Destroying();
            log.push_back(name + (IsDestroying() ? " destroying" : " live"));
        }
        std::string name;
    };
    log.clear();
    auto* root = new Probe(nullptr, "root");
    new Probe(root, "a");
    auto* b = new Probe(root, "b");
    new Probe(b, "b1");
    auto* c = new Probe(root, "c");
    delete c;  // leaves its owner's list
    // a and b remain. b1 belongs to b and is not counted for root.
    EXPECT_EQ(root->ComponentCount(), 2);
    delete root;
    // Owned components go in reverse order of creation, so b comes before a, and b takes b1 with
    // it before a's turn. c appears once, because its early deletion took it off root's list;
    // otherwise root would delete it again.
    EXPECT_EQ(log, (std::vector<std::string>{"c destroying", "root destroying", "b destroying", "b1 destroying",
                                             "a destroying"}));
}

TEST_F(ZLBCore, NeverRaisedEvents) {
    const std::string name = TwoMembers();
    int calls = 0;
    TZLBArchive a;
    // Opening, a CRC-checked extraction, a replace and a refused add all run with these two
    // handlers set. Even the refused add reports only by its exception, so the count stays 0.
    a.OnStreamExtracted = [&](const std::string&) { ++calls; };
    a.OnErrorLogged = [&](const std::string&) { ++calls; };
    a.OpenArchive(name);
    a.SetCheckCRC(true);
    a.ExtractArchive(P("o/"));
    WriteAll(P("a.txt"), std::string("new"));
    a.ReplaceFile(P("a.txt"), 0);
    EXPECT_EQ(ErrorOf([&] { a.AddFile(P("a.txt")); }), "File already exists");
    EXPECT_EQ(calls, 0);
}

}  // namespace
