#pragma once
// What the last load or save of this program knew the database file to be. A save first compares it with
// the file on disk: when another program (a second copy, a sync client, a restore from a backup) has put
// another file there since, the save writes nothing rather than put an old table over newer tasks.
#include <string>

#include "archive/ZLBTypes.h"
#include "platform/FileStamp.h"

class TDiskStamp {
public:
    // Nothing known: every comparison says the file changed.
    void Forget() { FKnown = false; }
    bool Known() const { return FKnown; }

    // The file at path now; throws the file layer's error when it cannot be looked at.
    static ordelin::platform::FileStamp Read(const std::string& path);
    // Whether a stamp's last bytes are this archive trailer: the file is the archive that was opened.
    static bool HasTrailer(const ordelin::platform::FileStamp& stamp, const TZLBArchiveInfo& trailer);

    void Remember(const ordelin::platform::FileStamp& stamp) {
        FStamp = stamp;
        FKnown = stamp.Exists;
    }
    // Whether a stamp is the one remembered: the same file, size, time and trailer.
    bool Is(const ordelin::platform::FileStamp& stamp) const { return FKnown && stamp == FStamp; }
    // Whether the remembered file ends in this trailer.
    bool HasTrailer(const TZLBArchiveInfo& trailer) const { return FKnown && HasTrailer(FStamp, trailer); }

private:
    ordelin::platform::FileStamp FStamp;
    bool FKnown = false;
};
