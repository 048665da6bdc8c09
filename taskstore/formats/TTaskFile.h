#pragma once
// What a reader got from an import file: its tasks in file order, or why the file as a whole could not
// be read (then nothing of it is imported).
#include <map>
#include <string>
#include <vector>

#include "taskstore/formats/ImportFault.h"
#include "taskstore/formats/TTaskItem.h"

struct TTaskFile {
    std::vector<TTaskItem> Items;
    TFileError Error = feNone;
    int ErrorLine = 0;                 // where the reader stopped, counting from 1
    std::string ErrorDetail;           // what it found there, when that helps the user
    std::map<TImportNote, int> Notes;  // how many tasks (or components) each note concerns
};
