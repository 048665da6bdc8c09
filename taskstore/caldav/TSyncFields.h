#pragma once
// The fields of a task that Ordelin and the server both hold, as the sync compares them: UTF-8 texts
// with Ordelin's "\r\n" line breaks, and Ordelin's status byte.
#include <cstdint>
#include <string>

#include "taskstore/TTaskRecord.h"

namespace caldav {

struct TSyncFields {
    std::string Program;  // the first category
    std::string Text;     // DESCRIPTION, its first line the SUMMARY
    std::uint8_t Status = tsActive;

    bool operator==(const TSyncFields&) const = default;
};

}  // namespace caldav
