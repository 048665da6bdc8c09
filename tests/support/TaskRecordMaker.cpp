// The strings go through the task store's own field writers, so a too-long text is cut as the store cuts it.
#include "tests/support/TaskRecordMaker.h"

#include <cstdint>
#include <cstring>

#include "taskstore/TaskFields.h"

namespace testsupport {

TTaskRecord MakeRecord(const std::string& program, const std::string& text, int status, double date) {
    TTaskRecord r;
    std::memset(&r, 0, sizeof r);
    StoreProgramName(r, program);
    StoreText(r, text);
    r.Status = static_cast<std::uint8_t>(status);
    r.Date = date;
    return r;
}

}  // namespace testsupport
