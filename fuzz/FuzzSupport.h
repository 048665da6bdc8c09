#pragma once
// What the fuzz targets share: a scratch folder of their own per process, and a way to stop the run
// with a finding when a property does not hold.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fuzzing {

// A fresh folder under the temporary folder, removed when the process ends normally.
const std::string& ScratchRoot(const char* target);
// Empties Folder (creating it when missing).
void ResetFolder(const std::string& Folder);
// The first path below Root, relative to it, that is neither one of Exact nor inside one of Subtrees;
// empty when there is none.
std::string FirstPathOutside(const std::string& Root, std::initializer_list<std::string> Subtrees,
                             std::initializer_list<std::string> Exact = {});
// Reports the broken property and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Finding(const std::string& What);
inline void Require(bool Holds, const std::string& What) {
    if (!Holds) Finding(What);
}

}  // namespace fuzzing
