// Reading an import file of arbitrary bytes in each of the exchange formats (the first byte picks it), then
// planning and applying the import into an empty table. Nothing may crash, every planned task must fit
// its slot as stored, and what was imported must come back unchanged from an export and a second import
// in the same format, where the format carries it exactly.
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskImport.h"

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto formats = ExchangeFormats();
    const TTaskFormat format = formats[data[0] % formats.size()].Format;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TTaskFile file = ReadTaskFile(text, format);
    Require(file.Error == feNone || file.Items.empty(), "a file that failed still gave tasks");

    auto slots = std::make_unique<TTaskSlots>();
    const TImportPlan plan = PlanImport(*slots, file.Items, 45500);
    Require(plan.Added.size() + plan.Updated.size() + plan.Skipped.size() + plan.Refused.size() == file.Items.size(),
            "a task was lost from the plan");
    Require(plan.Skipped.empty() && plan.Updated.empty(), "an empty table matched a task");
    for (const auto& added : plan.Added)
        Require(IsLiveSlot(added.Record) && added.Record.Text.Length <= 255 && added.Record.ProgramName.Length <= 99,
                "a planned task does not fit its slot");
    ApplyImportPlan(*slots, plan);

    TExportOptions options;
    options.Format = format;
    options.Today = 45500;
    const TExportResult exported = ExportTasks(*slots, options);
    Require(exported.Count == static_cast<int>(plan.Added.size()), "the export lost a task");
    if (!exported.Notes.empty()) return 0;  // a task the format cannot carry exactly, and said so
    const TTaskFile again = ReadTaskFile(exported.Data, format);
    Require(again.Error == feNone, "an export does not read back");
    auto copy = std::make_unique<TTaskSlots>();
    const TImportPlan second = PlanImport(*copy, again.Items, 45500);
    Require(second.Added.size() == plan.Added.size() && second.Refused.empty(), "the second import differs");
    for (std::size_t i = 0; i < second.Added.size(); ++i) {
        const TTaskRecord& a = plan.Added[i].Record;
        const TTaskRecord& b = second.Added[i].Record;
        Require(a.ProgramName.View() == b.ProgramName.View() && a.Text.View() == b.Text.View() &&
                    a.Status == b.Status && a.Date == b.Date,
                "a task changed on its way out and back");
    }
    return 0;
}
