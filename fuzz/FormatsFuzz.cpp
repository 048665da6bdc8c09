// Reading an import file of arbitrary bytes in each of the four formats (the first byte picks it), then
// planning and applying the import into an empty table. Nothing may crash, every planned task must fit
// its slot as stored, and what was imported must come back unchanged from an export and a second import
// in the same format, where the format carries it exactly.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "taskstore/TaskSlots.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    __builtin_printf("property broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const TTaskFormat format = static_cast<TTaskFormat>(data[0] % 4);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TTaskFile file = ReadTaskFile(text, format);
    if (file.Error != feNone && !file.Items.empty()) Broken("a file that failed still gave tasks");

    auto slots = std::make_unique<TTaskSlots>();
    const TImportPlan plan = PlanImport(*slots, file.Items, 45500);
    if (plan.Added.size() + plan.Skipped.size() + plan.Refused.size() != file.Items.size())
        Broken("a task was lost from the plan");
    if (!plan.Skipped.empty()) Broken("an empty table skipped a task");
    for (const auto& added : plan.Added)
        if (!IsLiveSlot(added.Record) || added.Record.Text.Length > 255 || added.Record.ProgramName.Length > 99)
            Broken("a planned task does not fit its slot");
    ApplyImportPlan(*slots, plan);

    TExportOptions options;
    options.Format = format;
    options.Today = 45500;
    const TExportResult exported = ExportTasks(*slots, options);
    if (exported.Count != static_cast<int>(plan.Added.size())) Broken("the export lost a task");
    if (!exported.Notes.empty()) return 0;  // a task the format cannot carry exactly, and said so
    const TTaskFile again = ReadTaskFile(exported.Data, format);
    if (again.Error != feNone) Broken("an export does not read back");
    auto copy = std::make_unique<TTaskSlots>();
    const TImportPlan second = PlanImport(*copy, again.Items, 45500);
    if (second.Added.size() != plan.Added.size() || !second.Refused.empty()) Broken("the second import differs");
    for (std::size_t i = 0; i < second.Added.size(); ++i) {
        const TTaskRecord& a = plan.Added[i].Record;
        const TTaskRecord& b = second.Added[i].Record;
        if (a.ProgramName.View() != b.ProgramName.View() || a.Text.View() != b.Text.View() || a.Status != b.Status ||
            a.Date != b.Date)
            Broken("a task changed on its way out and back");
    }
    return 0;
}
