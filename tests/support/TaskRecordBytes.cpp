// The strings go through the task store's own field writers, so a too-long text is cut as the store cuts it.
#include "tests/support/TaskRecordBytes.h"

#include <cstdint>
#include <cstring>

#include "taskstore/TaskFields.h"

namespace testsupport {

TTaskRecord MakeRecord(const std::string& program, const std::string& text, int status, double date) {
    TTaskRecord r;
    // Zeroes the padding and the unused tail of the text fields too, so records made from equal
    // arguments have equal bytes.
    std::memset(&r, 0, sizeof r);
    StoreProgramName(r, program);
    StoreText(r, text);
    r.Status = static_cast<std::uint8_t>(status);
    r.Date = date;
    return r;
}

std::string RecordsImage(const std::vector<TTaskRecord>& records) {
    std::string out(records.size() * TaskRecordSize, '\0');
    if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

// The division rounds down, so a tail shorter than one record is dropped: an image of two and a
// half records gives two.
std::vector<TTaskRecord> RecordsOf(const std::string& image) {
    std::vector<TTaskRecord> out(image.size() / TaskRecordSize);
    if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), image.data(), out.size() * TaskRecordSize);
    return out;
}

// Compares raw bytes, so it also sees differences that Describe does not print, such as a date
// differing beyond the sixth decimal.
bool SameImage(const TTaskRecord& a, const TTaskRecord& b) { return std::memcmp(&a, &b, TaskRecordSize) == 0; }

// The date prints as a plain number with six decimals, 45352.0 as 45352.000000.
std::string Describe(const TTaskRecord& r) {
    return ProgramNameOf(r) + "|" + TextOf(r) + "|" + std::to_string(r.Status) + "|" + std::to_string(r.Date);
}

std::vector<std::string> Describe(const std::vector<TTaskRecord>& records) {
    std::vector<std::string> out;
    for (const TTaskRecord& r : records) out.push_back(Describe(r));
    return out;
}

}  // namespace testsupport
