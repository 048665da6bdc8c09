#pragma once
// Where a load puts the work file: beside the database as ever or, when the system refuses writes in
// that folder (a read-only copy, a backup medium), in a file of the user's own in the temporary folder,
// so that the database can still be read. Such a load is marked read-only: nothing may be saved there.
// The file is made with the caller's permission bits and handed back open: it is read through that
// handle, never opened by name again. Only what the table can hold is written out: a member that
// inflates to far more never fills the disk with records nobody reads.
#include <cstdint>
#include <string>

#include "platform/File.h"

class TZLBArchive;

struct TExtractedWorkFile {
    std::string Path;                // the file to remove once read
    ordelin::platform::File Handle;  // the file made, open, holding what was written
    bool ReadOnly = false;           // the database's folder refused the work file
    std::int64_t MemberBytes = 0;    // the member's whole size, also what was not written out
};

// Writes member `member` of the open archive (at most maxBytes of it) to workFile, made anew with the
// permission bits mode, or to the temporary folder as above. Throws what the extraction threw otherwise;
// a disk that filled leaves no partial work file behind.
TExtractedWorkFile ExtractWorkFile(TZLBArchive& archive, int member, const std::string& workFile, unsigned mode,
                                   std::int64_t maxBytes);
// The same into a file of the user's own in the temporary folder, whatever the database's folder allows:
// for a load that holds no lock, which may not write beside the database where a locked load or save
// could be writing the same name. Marked read-only.
TExtractedWorkFile ExtractWorkFilePrivately(TZLBArchive& archive, int member, std::int64_t maxBytes);
