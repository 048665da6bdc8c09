#pragma once
// The one exception class of the archive component. Every failure carries an English message for the
// user and a kind for the code that catches it: callers decide on the kind, never on the text.
#include <stdexcept>
#include <string>

enum class TZLBErrorKind {
    Corrupted,       // the archive file fails its check against the trailer
    FileList,        // the archive's registry cannot be read
    CorruptData,     // a member's entry or stored data are damaged
    UnsafeName,      // a member's stored name or folder would land outside the destination (a separator, a drive,
                     // a ".." step, NUL): nothing of it is written. Member() says which; the message is CorruptData's
    NotFound,        // no archive file stands at the path
    FileLayer,       // a file or folder could not be opened or created
    ReadOnly,        // the archive file is read-only for the user: it is not replaced
    ChangedOutside,  // while it was rewritten another program put another file in its place (OnCheckDisplaced)
    Other,           // a call the state does not allow (no archive open, a bad index, a name taken or absent),
                     // or the compressor failed
};

class EZLBError : public std::runtime_error {
public:
    EZLBError(TZLBErrorKind Kind, const std::string& Message, int Member = -1)
        : std::runtime_error(Message), FKind(Kind), FMember(Member) {}

    TZLBErrorKind Kind() const noexcept { return FKind; }
    // The member's index in the registry, where the failure is one member's; -1 otherwise.
    int Member() const noexcept { return FMember; }

private:
    TZLBErrorKind FKind;
    int FMember;
};
