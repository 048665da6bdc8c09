// An open file: modes, reading and writing, positions, sizes and the errors it reports.
#include "platform/File.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileError.h"
#include "tests/support/ScratchFolderTest.h"

namespace fsys = ordelin::platform;

namespace {

// Takes an open file through its life: opening in each mode, moving the position, transferring
// data, handing the handle to another object and closing it. Results are read back by path through
// the fixture's Get or a second handle, after the writer is closed, so the checks see what reached
// the file. Failures must arrive as FileError with the system's code, and for opening also with
// the quoted path and the system's text.
class File : public ScratchFolderTest {};

TEST_F(File, OpenModes) {
    Put("old", "previous contents");
    std::filesystem::create_directories(root / "folder");
    struct Case {
        std::string rel;
        fsys::FileOpen mode;
        int error;  // 0: opens
        std::string afterwards;
    };
    // The order of the "old" rows matters: the truncating mode comes last because it empties the
    // file the first two read. Creating a file does not create its folder, hence ENOENT for
    // "nofolder/x".
    const std::vector<Case> cases = {
        {"old", fsys::FileOpen::Read, 0, "previous contents"},
        {"old", fsys::FileOpen::ReadWrite, 0, "previous contents"},
        {"old", fsys::FileOpen::CreateTruncate, 0, ""},
        {"missing", fsys::FileOpen::Read, ENOENT, ""},
        {"missing", fsys::FileOpen::ReadWrite, ENOENT, ""},
        {"made", fsys::FileOpen::CreateTruncate, 0, ""},
        {"folder", fsys::FileOpen::Read, EISDIR, ""},
        {"nofolder/x", fsys::FileOpen::CreateTruncate, ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        try {
            fsys::File f(P(c.rel), c.mode);
            // Reached when the open succeeded, so a row that expected an error fails here.
            EXPECT_EQ(c.error, 0);
            EXPECT_TRUE(f.IsOpen());
            EXPECT_EQ(f.Path(), P(c.rel));
            f.Close();
            EXPECT_FALSE(f.IsOpen());
            EXPECT_EQ(Get(c.rel), c.afterwards);
        } catch (const fsys::FileError& e) {
            EXPECT_EQ(e.Code(), c.error);
            EXPECT_EQ(e.Path(), P(c.rel));
            const std::string what = e.what();
            EXPECT_NE(what.find("\"" + P(c.rel) + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(std::strerror(c.error)), std::string::npos) << what;
        }
    }
}

TEST_F(File, ReadWriteSeekSizeTruncate) {
    fsys::File f(P("f"), fsys::FileOpen::CreateTruncate, fsys::FileShare::DenyAll);
    f.Write("hello, world", 12);
    EXPECT_EQ(f.Position(), 12);
    EXPECT_EQ(f.Size(), 12);
    EXPECT_EQ(f.Seek(7), 7);
    char buf[16] = {};
    // From position 7 of 12 bytes, 5 remain although 16 are asked for; the next read returns 0 to
    // mark the end.
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u) << "fewer only at the end";
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(f.Seek(-5, fsys::FileSeek::End), 7);
    EXPECT_EQ(f.Seek(2, fsys::FileSeek::Current), 9);
    f.Truncate(5);
    EXPECT_EQ(f.Size(), 5);
    EXPECT_EQ(f.Position(), 9) << "truncation leaves the position";
    // The position is still 9 in a file of 5 bytes. Writing there would leave a gap of zero bytes,
    // so the seek to 5 comes first and gives "hello!".
    f.Seek(0, fsys::FileSeek::End);
    f.Write("!", 1);
    f.Flush();
    f.Close();
    f.Close();  // closing twice does nothing
    EXPECT_EQ(Get("f"), std::string("hello!"));
    EXPECT_THROW(fsys::File(P("f"), fsys::FileOpen::Read).Seek(-1), fsys::FileError);
}

TEST_F(File, LargeTransfersAreWhole) {
    std::string big(3u << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + 7);
    {
        fsys::File f(P("big"), fsys::FileOpen::CreateTruncate);
        f.Write(big.data(), big.size());
        f.Close();
    }
    fsys::File f(P("big"), fsys::FileOpen::Read);
    // Ten bytes more than the file holds, so the read must stop at the end and report 3,145,728.
    std::string back(big.size() + 10, '\0');
    EXPECT_EQ(f.Read(back.data(), back.size()), big.size());
    back.resize(big.size());
    EXPECT_EQ(back, big);
}

TEST_F(File, MovesOwnership) {
    fsys::File a(P("m"), fsys::FileOpen::CreateTruncate);
    fsys::File b(std::move(a));
    // Looking at the moved-from object is intended: it must be closed, so that one object alone
    // owns the handle.
    EXPECT_FALSE(a.IsOpen());
    EXPECT_TRUE(b.IsOpen());
    fsys::File c;
    EXPECT_FALSE(c.IsOpen());
    c = std::move(b);
    c.Write("x", 1);
    c.Close();
    EXPECT_EQ(Get("m"), "x");
}

}  // namespace
