#pragma once
// Where a load puts the work file: beside the database as ever or, when the system refuses writes in
// that folder (a read-only copy, a backup medium), in a file of the user's own in the temporary folder,
// so that the database can still be read. Such a load is marked read-only: nothing may be saved there.
#include <string>

class TZLBArchive;

struct TExtractedWorkFile {
    std::string Path;       // the file to read, and to remove once read
    bool ReadOnly = false;  // the database's folder refused the work file
};

// Writes member `member` of the open archive to workFile, or to the temporary folder as above. Throws
// what the extraction threw otherwise; a disk that filled leaves no partial work file behind.
TExtractedWorkFile ExtractWorkFile(TZLBArchive& archive, int member, const std::string& workFile);
