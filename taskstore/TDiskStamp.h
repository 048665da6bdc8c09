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
    // Whether a file is remembered.
    bool Known() const { return FKnown; }

    // The file at path now; throws the file layer's error when it cannot be looked at.
    static ordelin::platform::FileStamp Read(const std::string& path);
    // Whether a stamp's last bytes are this archive trailer: the file is the archive that was opened.
    static bool HasTrailer(const ordelin::platform::FileStamp& stamp, const TZLBArchiveInfo& trailer);

    // Whether the file ends in something an archive could have written as its trailer: a damaged archive
    // does, another program's file (a CSV, a text) does not.
    static bool PlausibleTrailer(const ordelin::platform::FileStamp& stamp);

    void Remember(const ordelin::platform::FileStamp& stamp) {
        FStamp = stamp;
        FKnown = stamp.Exists;
    }
    // Whether a stamp is the one remembered: the same contents, told by the size and the trailer (whose CRC
    // covers everything before it). The time and the file's identity are not asked: a backup tool that
    // touches the file, or a sync client that puts the same bytes back, changed nothing.
    bool Is(const ordelin::platform::FileStamp& stamp) const { return FKnown && SameContents(stamp, FStamp); }
    static bool SameContents(const ordelin::platform::FileStamp& a, const ordelin::platform::FileStamp& b) {
        return a.Exists == b.Exists && a.Regular == b.Regular && a.Size == b.Size && a.Tail == b.Tail;
    }
    // Whether the remembered file ends in this trailer.
    bool HasTrailer(const TZLBArchiveInfo& trailer) const { return FKnown && HasTrailer(FStamp, trailer); }

private:
    ordelin::platform::FileStamp FStamp;
    bool FKnown = false;
};
