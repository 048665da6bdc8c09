/*
 * Turns import plans into the plain text of the box shown before anything is written. PlanLines
 * builds one plan's headings, lists and notes with a line break after every line, and Finished
 * adds the question and trims the end. The version for several files indents each plan's lines
 * under its file name, sums the counts and asks once if at least one plan changes the table.
 */
#include "taskstore/formats/ImportSummary.h"

#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/formats/Utf8Text.h"

namespace {

template <typename T, typename Line>
void AppendList(std::string& out, const std::vector<T>& items, Line line) {
    for (std::size_t i = 0; i < items.size() && i < ImportSummaryLines; ++i) out += "  " + line(items[i]) + "\n";
    // With 20 items and a limit of 15, the first 15 are listed and the closing line gets the
    // number 5.
    if (items.size() > ImportSummaryLines)
        out += "  " + TaskMessages::ImportMore(static_cast<int>(items.size() - ImportSummaryLines)) + "\n";
}

// The plan's lists and notes, each line ending in a line break; no question.
std::string PlanLines(const TImportPlan& plan) {
    // This heading appears even with nothing to add, so the text is never empty; the other groups
    // show only when they have entries.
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
    return out;
}

// The trimming lets PlanLines end every line alike without leaving blank lines at the bottom of
// the box.
std::string Finished(std::string out, bool ask) {
    if (ask) out += TaskMessages::ImportAsk;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

std::string ImportSummary(const TImportPlan& plan) { return Finished(PlanLines(plan), plan.ChangesTable()); }

std::string ImportSummary(const std::vector<TNamedImportPlan>& plans) {
    if (plans.size() == 1) return ImportSummary(plans.front().Plan);
    std::string out;
    int added = 0, updated = 0, skipped = 0, refused = 0;
    bool changes = false;
    for (const TNamedImportPlan& named : plans) {
        out += TaskMessages::ImportFromFile(named.Name) + "\n";
        // Indented under its file's name, so the parts stay apart in one box.
        const std::string lines = PlanLines(named.Plan);
        for (std::size_t at = 0; at < lines.size();) {
            // A line break is always found, because PlanLines ends each line with one. Without it,
            // end + 1 would wrap round to 0 and the loop would start over for ever.
            const std::size_t end = lines.find('\n', at);
            out += "  " + lines.substr(at, end - at + 1);
            at = end + 1;
        }
        added += static_cast<int>(named.Plan.Added.size());
        updated += static_cast<int>(named.Plan.Updated.size());
        skipped += static_cast<int>(named.Plan.Skipped.size());
        refused += static_cast<int>(named.Plan.Refused.size());
        changes = changes || named.Plan.ChangesTable();
    }
    // Updated comes last here, unlike in the sums above; all four are int, so a swapped pair would
    // still compile.
    out += TaskMessages::ImportAllFiles(added, skipped, refused, updated) + "\n";
    return Finished(std::move(out), changes);
}
