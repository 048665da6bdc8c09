// ExtractFile: one member to a file the caller names, and nothing else; and a destination that fails to
// take the data (a full disk) reported as the file layer's failure, never as a damaged member.
#include <gtest/gtest.h>

#include <cerrno>

#include "ArchiveTestSupport.h"
#include "platform/FaultInjection.h"
#include "platform/FileError.h"

using namespace ztest;
namespace fsys = ordelin::platform;

namespace {

using Calls = std::vector<std::pair<std::string, int>>;

class ZLBExtractFile : public ScratchTest {
protected:
    // Three members: a.txt (text, compressed), b.bin (noise, plain), c.txt (text, compressed).
    void SetUp() override {
        ScratchTest::SetUp();
        std::filesystem::create_directories(root / "src");
        std::filesystem::create_directories(root / "out");
        TZLBArchive a;
        a.CreateArchive(P("x.zlb"));
        AddMember(a, P("src/a.txt"), TextLike(10000, 1));
        AddMember(a, P("src/b.bin"), Random(5000));
        AddMember(a, P("src/c.txt"), TextLike(7000, 2));
    }
};

TEST_F(ZLBExtractFile, WritesOnlyTheChosenMemberUnderTheGivenName) {
    const char* sources[] = {"a.txt", "b.bin", "c.txt"};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(sources[index]);
        std::filesystem::remove_all(P("out"));
        std::filesystem::create_directories(P("out"));
        // An older file at the target is emptied first.
        WriteAll(P("out/chosen"), std::string(20000, 'o'));
        TZLBArchive a;
        a.SetCheckCRC(true);
        a.OpenArchive(P("x.zlb"));
        Calls calls;
        std::vector<std::string> done;
        a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
        a.OnFileExtracted = [&](const std::string& f) { done.push_back(f); };
        a.ExtractFile(index, P("out/chosen"));

        EXPECT_EQ(ReadAll(P("out/chosen")), ReadAll(P(std::string("src/") + sources[index])));
        std::vector<std::string> outFiles;
        for (const std::string& f : Files())
            if (f.rfind("out/", 0) == 0) outFiles.push_back(f);
        EXPECT_EQ(outFiles, (std::vector<std::string>{"out/chosen"}));
        EXPECT_EQ(done, (std::vector<std::string>{P("out/chosen")}));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().first, std::string("Extracting ") + sources[index]);
        EXPECT_EQ(calls.back(), std::make_pair(P("x.zlb"), 0));
        EXPECT_EQ(a.GetFileCount(), 3) << "the archive stays open";
    }
}

TEST_F(ZLBExtractFile, RefusesWhatItCannotExtractAndWritesNothing) {
    // The same archive, its second member's entry claiming data past the end of the member area.
    std::vector<TZLBFileEntry> entries;
    std::int32_t dataEnd = 0;
    {
        TZLBArchive a;
        a.OpenArchive(P("x.zlb"));
        dataEnd = a.ArchiveInfo().RegistryOffset;
        for (int i = 0; i < a.GetFileCount(); ++i) {
            TZLBFileEntry e;
            a.GetFileEntry(i, e);
            entries.push_back(e);
        }
    }
    entries[1].StoredSize = 1 << 20;
    const Bytes bytes = ReadAll(P("x.zlb"));
    WriteAll(P("bad.zlb"), BuildArchive(Bytes(bytes.begin(), bytes.begin() + dataEnd), entries));

    struct Case {
        const char* What;
        std::string Archive;  // empty: none open
        int Index;
        std::string Error;
    };
    const Case cases[] = {
        {"no archive open", "", 0, "No archive is currently open"},
        {"index below the first", P("x.zlb"), -1, "Index out of bounds"},
        {"index past the last", P("x.zlb"), 3, "Index out of bounds"},
        {"entry beyond the data", P("bad.zlb"), 1, "File (1) is corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TZLBArchive a;
        if (!c.Archive.empty()) a.OpenArchive(c.Archive);
        EXPECT_EQ(ErrorOf([&] { a.ExtractFile(c.Index, P("out/target")); }), c.Error);
        EXPECT_FALSE(std::filesystem::exists(P("out/target")));
    }
}

// A full disk while a member is written is the destination's failure: the caller must be able to tell it
// from a damaged archive, which it would set aside.
TEST_F(ZLBExtractFile, FullDiskPassesOnAsTheFileLayersError) {
    struct Case {
        const char* What;
        std::function<void(TZLBArchive&)> Extract;
    };
    const Case cases[] = {
        {"every member", [this](TZLBArchive& a) { a.ExtractArchive(P("out/")); }},
        {"one member", [this](TZLBArchive& a) { a.ExtractFile(0, P("out/a.txt")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TZLBArchive a;
        a.OpenArchive(P("x.zlb"));
        int code = 0;
        std::string other;
        {
            fsys::FaultScope full(1, ENOSPC, static_cast<unsigned>(fsys::FaultOp::Write));
            try {
                c.Extract(a);
            } catch (const fsys::FileError& e) {
                code = e.Code();
            } catch (const std::exception& e) {
                other = e.what();
            }
        }
        EXPECT_EQ(code, ENOSPC);
        EXPECT_EQ(other, "");
        EXPECT_EQ(a.GetFileCount(), 3) << "the archive stays open";
    }
}

}  // namespace
