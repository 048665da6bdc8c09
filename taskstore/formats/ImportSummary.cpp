#include "taskstore/formats/ImportSummary.h"

#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/Utf8Text.h"

namespace {

template <typename T, typename Line>
void AppendList(std::string& out, const std::vector<T>& items, Line line) {
    for (std::size_t i = 0; i < items.size() && i < ImportSummaryLines; ++i) out += "  " + line(items[i]) + "\n";
    if (items.size() > ImportSummaryLines)
        out += "  " + TaskMessages::ImportMore(static_cast<int>(items.size() - ImportSummaryLines)) + "\n";
}

}  // namespace

std::string ImportSummary(const TImportPlan& plan) {
    std::string out = TaskMessages::ImportWillAdd(static_cast<int>(plan.Added.size())) + "\n";
    AppendList(out, plan.Added, [](const TImportPlan::TAdded& a) {
        return ProgramNameOf(a.Record) + ": " + taskformats::Excerpt(TextOf(a.Record));
    });
    if (!plan.Updated.empty()) {
        out += TaskMessages::ImportWillUpdate(static_cast<int>(plan.Updated.size())) + "\n";
        AppendList(out, plan.Updated, [](const TImportPlan::TUpdated& u) { return UpdatedText(u); });
    }
    if (!plan.Skipped.empty()) {
        out += TaskMessages::ImportWillSkip(static_cast<int>(plan.Skipped.size())) + "\n";
        AppendList(out, plan.Skipped, [](const TImportPlan::TSkipped& s) { return SkippedText(s); });
    }
    if (!plan.Refused.empty()) {
        out += TaskMessages::ImportCannotAdd(static_cast<int>(plan.Refused.size())) + "\n";
        AppendList(out, plan.Refused, [](const TImportPlan::TRefused& r) { return RefusedText(r); });
    }
    if (const std::string notes = ImportNotesText(plan.Notes); !notes.empty()) out += notes + "\n";
    if (plan.ChangesTable()) out += TaskMessages::ImportAsk;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
