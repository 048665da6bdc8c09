#pragma once
// A GoogleTest fixture with a fresh scratch folder for each test, named after the test, removed afterwards,
// and small helpers to put and get file contents by their path inside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/ScratchFolder.h"

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        FFolder = std::make_unique<testsupport::ScratchFolder>(name);
        root = FFolder->Path();
    }
    void TearDown() override { FFolder.reset(); }

    std::string P(const std::string& rel) const { return (root / rel).string(); }
    void Put(const std::string& rel, const std::string& bytes) const { testsupport::WriteFileBytes(P(rel), bytes); }
    // Empty when there is no such file.
    std::string Get(const std::string& rel) const { return FFolder->Read(rel); }

    std::filesystem::path root;

private:
    std::unique_ptr<testsupport::ScratchFolder> FFolder;
};
