#pragma once
// The file-layer tests' scratch folder, with small helpers to put and get file contents.
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ScratchFolderTest.h"

class FileScratch : public ScratchFolderTest {
protected:
    void Put(const std::string& rel, const std::string& text) const { std::ofstream(P(rel), std::ios::binary) << text; }
    std::string Get(const std::string& rel) const {
        std::ifstream in(P(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
