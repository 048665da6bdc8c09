// A writer of a file that is held open for reading is refused, under any name that reaches the file.
#include "platform/ReadShare.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/FileError.h"
#include "tests/support/ScratchFolderTest.h"

namespace ordelin::platform {
namespace {

class ReadShare : public ScratchFolderTest {};

TEST_F(ReadShare, AnotherFileMayBeWritten) {
    Put("Ordelin.dat", "archive");
    EXPECT_NO_THROW(RefuseWriterWhileReading(P("Ordelin.dat.unp"), P("Ordelin.dat")));
    Put("Ordelin.dat.unp", "work");
    EXPECT_NO_THROW(RefuseWriterWhileReading(P("Ordelin.dat.unp"), P("Ordelin.dat")));
}

#ifndef _WIN32
// On Windows the share mode refuses the open itself (tests/archive's same-file cases); here the helper does.
TEST_F(ReadShare, TheHeldFileIsRefusedByItsNameAndThroughALink) {
    Put("Ordelin.dat", "archive");
    std::filesystem::create_symlink(P("Ordelin.dat"), P("link.dat"));
    for (const std::string& name : {P("Ordelin.dat"), P("link.dat"), (root / "." / "Ordelin.dat").string()}) {
        SCOPED_TRACE(name);
        try {
            RefuseWriterWhileReading(name, P("Ordelin.dat"));
            ADD_FAILURE() << "a writer of the held file was let through";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Code(), EBUSY);
            EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Get("Ordelin.dat"), "archive");
}
#endif

}  // namespace
}  // namespace ordelin::platform
