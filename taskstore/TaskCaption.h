#pragma once
// The caption of a task in the task list: its date as dd.MM.yyyy, ": ", its text. The date and the
// separator make a prefix of 12 characters; what follows is the caption's text part.
#include <cstddef>
#include <string>
#include <string_view>

#include "taskstore/TTaskRecord.h"

inline constexpr std::size_t CaptionPrefixLength = 12;

// UTF-8, as the list shows it.
std::string TaskCaption(const TTaskRecord& record);
// The characters behind the first 12, in code page 1251 as Text stores them; empty for a caption of
// 12 characters or fewer. Characters are counted after the conversion, as the stored text counts them.
std::string CaptionTextPart(std::string_view captionUtf8);
