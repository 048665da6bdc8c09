#pragma once
// Finding tasks by a piece of their text in every program, for the window's "Найти…". Letter case does
// not count, Cyrillic letters included: both sides are compared in code page 1251, as the texts are
// stored, with each capital letter of the code page taken as its small one.
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/TaskSlots.h"

struct TFoundTask {
    int Slot = -1;
    std::string ProgramName;  // UTF-8
    std::string Caption;      // UTF-8, as the task list shows it
    int Line = -1;            // the task's line in its program's list once that program is opened
};

// Every live task whose text holds piece (UTF-8), in slot order; nothing for an empty piece, or for one
// with a character the stored texts cannot hold.
std::vector<TFoundTask> FindTasks(const TTaskSlots& slots, std::string_view piece);

// Code page 1251 bytes with every capital letter made small (Latin, Russian, and the other Cyrillic
// letters of the code page); every other byte as it is.
std::string LowerCp1251(std::string_view bytes);
