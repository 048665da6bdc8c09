#pragma once
// Putting a new file in an old one's place when another program (a sync client) may put a file there at any
// moment without asking for the lock. A check just before a plain rename leaves a window in which such a
// delivery is overwritten unseen. Here the new file goes in first and the file that came out is looked at
// afterwards: swapped in with an exchanging rename (renameat2 RENAME_EXCHANGE), or moved aside as the
// replace's backup (ReplaceFileW on Windows, two renames where the system cannot exchange). When what came
// out is not the file expected, it is swapped back where the system can do that, and kept otherwise, so
// that every file that ever stood at the name is either there or kept.
#include <functional>
#include <string>

namespace ordelin::platform {

enum class ReplaceCheck {
    Replaced,  // the new file stands at Target; what came out was the file expected and is gone
    PutBack,   // what came out was not expected: it stands at Target again, the new file is gone
    Kept,      // what came out was not expected, and the new file is not in place: what came out was kept (KeptAs)
    ReplacedAndKept,  // the new file stands at Target; what came out was not expected and was kept (KeptAs),
                      // since it could not be put back (Windows, or no exchange on this disk)
};

struct CheckedReplaceResult {
    ReplaceCheck Outcome = ReplaceCheck::Replaced;
    std::string KeptAs;  // Kept: where Keep moved the file that must not be lost
};

// Expected(path): whether the file now at path (what stood at Target) is the one the caller replaces.
// Keep(path): moves a file that must not be lost out of the way and returns where it went; it may throw,
// and the file then stays at path, which is returned as KeptAs.
// Target's attributes are first given to Source, as AtomicReplace does. Throws FileError when nothing
// was moved at all; Source then stays.
CheckedReplaceResult ReplaceIfUnchanged(const std::string& Source, const std::string& Target,
                                        const std::function<bool(const std::string& path)>& Expected,
                                        const std::function<std::string(const std::string& path)>& Keep);

}  // namespace ordelin::platform
