// Which names the file layer's temporary files take, and that a file it makes has such a name.
#include <gtest/gtest.h>

#include <string>

#include "platform/FileSystem.h"
#include "platform/TempFileName.h"
#include "tests/support/ScratchFolderTest.h"

using ordelin::platform::IsTempFileName;

namespace {

struct NameRow {
    const char* Name;
    bool Ours;
};

class TempFileNameTest : public ScratchFolderTest {};

TEST_F(TempFileNameTest, OnlyTheFileLayersOwnFormCounts) {
#ifdef _WIN32
    // The prefix matches in either case and needs one to four hex digits before the extension:
    // "ZLBA3F0.tmp" has four and passes, "ZLB12345.tmp" has five and "ZLB.tmp" none, so both fail.
    const NameRow rows[] = {
        {"ZLB1.tmp", true},    {"ZLBA3F0.tmp", true},  {"zlbbeef.TMP", true}, {"ZLB12345.tmp", false},
        {"ZLB.tmp", false},    {"ZLBXYZ1.tmp", false}, {"ZLB12.txt", false},  {"xZLB12.tmp", false},
        {"ZLB12.tmp~", false}, {"Ordelin.dat", false},
    };
#else
    // Here case counts in the prefix, and exactly six letters or digits must follow: "ZLBa1B2c"
    // has five, "ZLBa1B2c3d" seven.
    const NameRow rows[] = {
        {"ZLBa1B2c3", true},  {"ZLB000000", true},    {"ZLBa1B2c", false},  {"ZLBa1B2c3d", false},
        {"zlba1B2c3", false}, {"ZLBa1-2c3", false},   {"ZLBa1.2c3", false}, {"xZLBa1B2c3", false},
        {"ZLB", false},       {"Ordelin.dat", false},
    };
#endif
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(IsTempFileName(row.Name, "ZLB"), row.Ours);
    }
}

TEST_F(TempFileNameTest, WhatCreateTempFileMakesIsRecognised) {
    for (int i = 0; i < 5; ++i) {
        const std::string path = ordelin::platform::CreateTempFile(root.string(), "ZLB");
        // Either slash ends the folder part. With no slash, npos + 1 wraps to 0 and the whole path
        // is the name.
        const std::string name = path.substr(path.find_last_of("/\\") + 1);
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsTempFileName(name, "ZLB"));
        // The shape alone is not enough: the same name must fail under another prefix.
        EXPECT_FALSE(IsTempFileName(name, "ZLC"));
    }
}

}  // namespace
