#pragma once
// Whether a file is still being written. A program that rewrites a file in place, piece by piece (a sync
// client), leaves it half old and half new for a while; a reader that finds it damaged must not take it
// for damaged until two looks a moment apart see the same file (size, time, identity and last bytes).
#include <string>

namespace ordelin::platform {

enum class Settle {
    Still,     // the first two looks agreed: nothing is writing the file
    Settled,   // it changed, then stood still: read it again
    Restless,  // it was still changing when the wait ran out
};

// Looks at the file every lookMs milliseconds until two looks agree or timeoutMs has passed. A file that
// cannot be looked at counts as still (the caller's own read says why).
Settle WaitUntilSettled(const std::string& path, int lookMs, int timeoutMs) noexcept;

}  // namespace ordelin::platform
