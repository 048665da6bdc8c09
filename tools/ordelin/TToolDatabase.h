#pragma once
// The database as the tool uses it: the task store's own load and save (TTaskDatabase: the lock, the
// check that nobody else changed the file, the atomic replace), with each outcome told to the user in
// the window's words. A command that only reads never makes a database where none stands.
#include <memory>
#include <ostream>
#include <string>

#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskSlots.h"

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
    bool Save();

    // Tells the user of a save that did not succeed; true when it did.
    bool Report(const TSaveResult& result);

    TTaskSlots& Slots() { return *FSlots; }
    TTaskDatabase& Database() { return FDatabase; }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    std::ostream& FErr;
    TZLBArchive FArchive;
    TTaskDatabase FDatabase;
    std::unique_ptr<TTaskSlots> FSlots;
};
