// Files and folders that hold tasks for a moment: made with no more access than asked for, before anyone
// else can open them, and told apart from another file put under their name.
#ifndef _WIN32  // modes, links and /proc/self/io are POSIX's
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "tests/support/ScratchFolderTest.h"

namespace fsys = ordelin::platform;

namespace {

// Checks, against real files in a scratch folder, the permissions that new files and private
// folders get and whether an open handle can tell its file from a later one of the same name.
// Expected modes are compared with what lstat reports through ModeOf. Each test makes its own
// files.
class PrivateFiles : public ScratchFolderTest {};

// Permission bits only, of a link itself rather than its target; 0 when the path can't be
// examined, so a missing file fails any comparison with a real mode.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode) & 0777u : 0u;
}

TEST_F(PrivateFiles, NewFilesTakeTheModeAskedForAndNoWiderThanTheirModel) {
    const mode_t oldMask = ::umask(022);
    struct Case {
        unsigned Model;
        unsigned Expected;
    };
    // Owner read and write are kept even for a 0400 model, giving 0600; 0666 under mask 022 comes
    // out as 0644.
    for (const Case& c : {Case{0600, 0600}, Case{0640, 0640}, Case{0604, 0604}, Case{0400, 0600}, Case{0666, 0644}}) {
        SCOPED_TRACE(std::to_string(c.Model));
        Put("model", "x");
        std::filesystem::permissions(P("model"), static_cast<std::filesystem::perms>(c.Model));
        fsys::File made = fsys::CreateFileAfresh(P("made"), fsys::ModeNoWiderThan(P("model")));
        EXPECT_EQ(ModeOf(P("made")), c.Expected);
        made.Close();
        // A model left at 0400 would refuse its owner the write in the next round.
        std::filesystem::permissions(P("model"), std::filesystem::perms::owner_all);
    }
    EXPECT_EQ(fsys::ModeNoWiderThan(P("no such file")), 0600u);
    ::umask(oldMask);
}

TEST_F(PrivateFiles, APrivateFolderIsNewAndTheOwnersAlone) {
    const std::string a = fsys::CreatePrivateFolder(root.string(), "scratch-");
    const std::string b = fsys::CreatePrivateFolder(root.string(), "scratch-");
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::filesystem::is_directory(a));
    EXPECT_EQ(ModeOf(a), 0700u);
    EXPECT_EQ(std::filesystem::path(a).filename().string().rfind("scratch-", 0), 0u);
    EXPECT_THROW(fsys::CreatePrivateFolder(P("missing"), "scratch-"), fsys::FileError);
}

TEST_F(PrivateFiles, AHandleKnowsWhetherANameStillMeansItsFile) {
    fsys::File made = fsys::CreateFileAfresh(P("w"));
    EXPECT_TRUE(made.IsSameFile(fsys::File(P("w"), fsys::FileOpen::Read)));
    Put("other", "y");
    // The rename puts another file under the name, while the open handle keeps the first one
    // alive.
    std::filesystem::rename(P("other"), P("w"));
    EXPECT_FALSE(made.IsSameFile(fsys::File(P("w"), fsys::FileOpen::Read)));
    EXPECT_FALSE(made.IsSameFile(fsys::File()));
}

}  // namespace

#endif
