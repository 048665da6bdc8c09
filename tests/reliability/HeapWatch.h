#pragma once
// This test program's operator new keeps count of the bytes live on the C++ heap, so a test can see
// the most that an operation held at once.
#include <cstddef>
#include <functional>

namespace reliability {

std::size_t HeapLive();
// The highest number of bytes live at once while f ran, above what was live when it started.
std::size_t PeakHeapDuring(const std::function<void()>& f);

}  // namespace reliability
