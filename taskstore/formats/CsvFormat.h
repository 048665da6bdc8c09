#pragma once
// CSV (RFC 4180): UTF-8 with a byte-order mark, so spreadsheet programs open Cyrillic right; a header
// row "program,status,date,text"; CRLF between rows; a field in double quotes when it holds the
// separator, a quote, a line break or blanks at either end. The separator is ',' or, for spreadsheets
// set to a Russian locale, ';'. A program or text that begins with '=', '+', '-' or '@' (after any
// apostrophes) would be a formula in LibreOffice and Excel: it gets a leading apostrophe, which they
// show as text, and the reader takes exactly that one apostrophe off again.
#include <string>
#include <string_view>
#include <vector>

#include "taskstore/formats/TTaskFile.h"
#include "taskstore/formats/TTaskItem.h"

namespace taskformats {

std::string WriteCsv(const std::vector<TTaskItem>& items, char separator);

// The separator is taken from the header row (',', ';' or a tab, whichever it holds most of); the
// columns are found by their names, letter case aside, in any order, and only "text" is required.
// A file that is not UTF-8 is read as code page 1251, as Russian spreadsheet programs save it.
TTaskFile ReadCsv(std::string_view data);

}  // namespace taskformats
