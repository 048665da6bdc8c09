#pragma once
// The database as the tool uses it: the one database session (TDatabaseSession: the lock, the check that
// nobody else changed the file, the kept versions, the atomic replace and the words for every outcome),
// with what it says written to the error stream. A command that only reads never makes a database where
// none stands.
#include <memory>
#include <ostream>
#include <string>

#include "taskstore/TDatabaseSession.h"

class TToolDatabase {
public:
    TToolDatabase(std::string path, std::ostream& err);

    // Loads the table. Without create, a missing database reads as an empty one and is not made.
    // False (and the user told) when the table does not hold the database.
    bool Load(bool create);
    // Loads the table for a command that only reads: the file is never set aside, replaced or made, and a
    // file that is no archive at all is refused as such.
    bool LoadToRead();
    // Saves the table as the database's new contents; false (and the user told) when it was not saved.
    // A file another program saved since the load is loaded again and the table's change applied to it
    // (TaskRebase), and the user told so; the table is then the file's.
    bool Save();
    // Whether the last save applied its change to a file changed outside (the slots moved).
    bool Rebased() const { return FRebased; }
    // Restores the kept version of that name into the table through the session's save; false (and the
    // user told) when it was not restored. found gets the version.
    bool Restore(const std::string& name, TVersionInfo& found, int& taskCount);

    TTaskSlots& Slots() { return *FSlots; }
    TDatabaseSession& Session() { return FSession; }
    const std::string& Path() const { return FSession.Path(); }

private:
    void Tell(const TOutcomeMessage& message);

    std::ostream& FErr;
    TDatabaseSession FSession;
    std::unique_ptr<TTaskSlots> FSlots;
    std::unique_ptr<TTaskSlots> FLoaded;  // the table as the last load read it or the last save wrote it
    bool FRebased = false;
};
