#pragma once
// todo.txt, one task a line, in the format's own order:
//   [x DATE DATE ][(A) ]DATE TEXT +PROGRAM[ status:WORD]
// "x" and the date twice (completion, creation: the date added serves for both) mark a done task; a
// cancelled one is done plus "status:cancelled"; "(A)" marks an important one; a status byte outside
// the four is kept as "status:7". The program is always the line's last "+" word ("+" alone for none),
// so a text that holds "+words" of its own reads back whole. Within TEXT a backslash is written "\\",
// a line break "\n" and any other control character "\xHH", so one task stays one line; within PROGRAM
// also a blank is written "_" and an underscore "\_". A line so escaped ends in the tag "ordelin:esc":
// other programs' files are full of backslashes of their own (C:\new\file, \\server) and are read as
// written, while only a line with the tag is unescaped.
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/formats/TTaskFile.h"
#include "taskstore/formats/TTaskItem.h"

namespace taskformats {

std::string WriteTodoTxt(const std::vector<TTaskItem>& items);

// Also reads lines written by other todo.txt programs: any priority counts as important, a line
// without a trailing "+word" takes its first "+word" as the program and keeps its whole text. A file
// that is not UTF-8 is read as code page 1251.
TTaskFile ReadTodoTxt(std::string_view data);

}  // namespace taskformats
