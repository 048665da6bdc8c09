#include "OrdelinCommands.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "OrdelinHelp.h"
#include "TTerminalTextBuf.h"
#include "TToolDatabase.h"
#include "TaskListing.h"
#include "TaskTextInput.h"
#include "EditCommand.h"
#include "platform/Console.h"
#include "platform/CurrentDirectory.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/LocalDate.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskRebase.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/TaskFiles.h"
#include "taskstore/formats/TaskImport.h"
#include "taskstore/formats/Utf8Text.h"

using namespace ordelin::platform;

namespace {

// A database named in the options wins; otherwise it is Ordelin.dat in the current folder. A
// separator is added only when the folder does not end with one, as a root folder does.
std::string DatabasePathOf(const TOrdelinOptions& o) {
    if (!o.Database.empty()) return o.Database;
    std::string folder = CurrentDirectory();
    if (folder.empty() || folder.back() != PathSeparator) folder += PathSeparator;
    return folder + "Ordelin.dat";
}

// The live tasks that pass both filters. HasProgram decides whether the program filter applies,
// not whether the name is empty; an empty status list lets every status through.
std::vector<TTaskItem> ItemsOf(TTaskSlots& slots, const TOrdelinOptions& o) {
    std::vector<TTaskItem> items = LiveTaskItems(slots, o.HasProgram ? std::optional(o.Program) : std::nullopt);
    if (!o.Statuses.empty())
        std::erase_if(items, [&o](const TTaskItem& item) {
            return std::find(o.Statuses.begin(), o.Statuses.end(), item.Status) == o.Statuses.end();
        });
    return items;
}

int Programs(TToolDatabase& db, std::ostream& out) {
    if (!db.LoadToRead()) return 1;
    out << ProgramTable(db.Slots());
    return 0;
}

int List(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    if (!db.LoadToRead()) return 1;
    const std::vector<TTaskItem> items = ItemsOf(db.Slots(), o);
    if (o.Format) {
        TExportOptions options;
        options.Format = *o.Format;
        options.Separator = o.Separator;
        options.Today = TodayDayCount();
        std::vector<TExportNote> notes;
        out << WriteTaskItems(items, options, &notes);
        for (const TExportNote& note : notes) err << ExportNoteText(note) << '\n';
        return 0;
    }
    out << TaskTable(items, !o.HasProgram);
    if (o.HasProgram) out << TaskMessages::StatusCount(o.Program, static_cast<int>(items.size())) << '\n';
    return 0;
}

int Show(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    if (!db.LoadToRead()) return 1;
    if (!TaskIdMatches(o.Ids[0], db.Slots())) {
        err << TaskMessages::TaskNotFound << '\n';
        return 1;
    }
    std::string text = TextOf(db.Slots()[o.Ids[0].Slot]);
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    out << lines << '\n';
    return 0;
}

int Add(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    std::string given = o.Text;
    if (o.Text == "-") {
        // A pipe may not end: read no more than a file may hold, and refuse what goes on past it.
        given = ReadStdIn(ImportFileLimit);
        if (given.size() > ImportFileLimit) {
            err << TaskMessages::CannotAdd(TaskMessages::StdInTooLong) << '\n';
            return 1;
        }
        given = WithoutLastLineBreak(std::move(given));
    }
    const std::string text = WindowLineBreaks(given);
    // The window's refusals first, then what the tool refuses instead of cutting or replacing: a
    // script learns that its text did not fit rather than finding another text stored.
    if (text.empty()) {
        err << TaskMessages::EnterTaskText << '\n';
        return 1;
    }
    if (o.Program.empty()) {
        // A task without a program is overwritten by the next add.
        err << TaskMessages::EnterProgramName << '\n';
        return 1;
    }
    TTaskItem item;
    item.Program = o.Program;
    item.Text = text;
    item.Line = 1;
    item.Date = TodayDayCount();
    // What does not fit is refused before the database is touched (or made).
    const auto empty = std::make_unique<TTaskSlots>();
    for (const auto& refused : PlanImport(*empty, {item}, *item.Date).Refused) {
        err << TaskMessages::CannotAdd(RefusedReason(refused)) << '\n';
        return 1;
    }
    if (!db.Load(true)) return 1;
    const TImportPlan plan = PlanImport(db.Slots(), {item}, *item.Date);
    if (!plan.Refused.empty()) {
        err << TaskMessages::DatabaseFull << '\n';  // it fits an empty table, so only the room is short
        return 1;
    }
    // An equal task is no reason to refuse an add: the window adds it too.
    int slot = -1;
    if (!plan.Added.empty()) {
        slot = plan.Added[0].Slot;
        ApplyImportPlan(db.Slots(), plan);
    } else {
        for (int i = 0; i < TTaskSlots::Count && slot < 0; ++i)
            if (IsFreeSlot(db.Slots()[i]) && !IsLiveSlot(db.Slots()[i])) slot = i;
        if (slot < 0) {
            err << TaskMessages::DatabaseFull << '\n';
            return 1;
        }
        TTaskRecord& record = db.Slots()[slot];
        record = TTaskRecord{};
        StoreProgramName(record, item.Program);
        StoreText(record, item.Text);
        record.Status = tsActive;
        record.Date = *item.Date;
    }
    const TTaskRecord added = db.Slots()[slot];
    if (!db.Save()) return 1;
    // Applied to another program's newer file, the task went in after its tasks: the last one like it.
    if (db.Rebased())
        for (int i = 0; i < TTaskSlots::Count; ++i)
            if (IsLiveSlot(db.Slots()[i]) && SameTaskIdentity(db.Slots()[i], added)) slot = i;
    out << TaskMessages::Added(o.Program) << '\n' << TaskIdOf(slot, db.Slots()[slot]) << '\n';
    return 0;
}

// mark and delete: every ID must still name the task list printed, or nothing changes.
int Change(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    // A missing database holds no task an ID could name: nothing is made for a refusal.
    if (!db.Load(false)) return 1;
    // The loop goes on after a miss, so that one run reports every ID that was not found.
    bool allFound = true;
    for (const TTaskId& id : o.Ids) {
        if (TaskIdMatches(id, db.Slots())) continue;
        err << TaskMessages::TaskNotFound << ": " << TaskIdText(id) << '\n';
        allFound = false;
    }
    if (!allFound) return 1;
    // Matching is finished before the first change, so an ID given twice is not reported as
    // missing because its first mention emptied the slot.
    for (const TTaskId& id : o.Ids) {
        TTaskRecord& record = db.Slots()[id.Slot];
        if (o.Verb == TOrdelinVerb::Delete)
            EmptySlot(record);
        else
            record.Status = o.Statuses[0];
    }
    if (!db.Save()) return 1;
    out << (o.Verb == TOrdelinVerb::Delete ? TaskMessages::Deleted : TaskMessages::Marked) << '\n';
    return 0;
}

int Export(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    if (!db.LoadToRead()) return 1;
    TExportOptions options;
    options.Format = *o.Format;
    options.Separator = o.Separator;
    options.Today = TodayDayCount();
    if (o.HasProgram) options.Program = o.Program;
    const TExportResult result = ExportTasks(db.Slots(), options);
    for (const TExportNote& note : result.Notes) err << ExportNoteText(note) << '\n';
    if (o.File == "-") {
        out << result.Data;
        return 0;
    }
    try {
        if (o.Split) {
            // One file a task, named by its UID, as folder-based calendar tools and CalDAV servers keep them.
            if (!DirectoryExists(o.File) && !CreateDirectories(o.File)) {
                err << TaskMessages::CannotWrite(o.File, TaskMessages::NotAFolder) << '\n';
                return 1;
            }
            for (const auto& one :
                 taskformats::WriteICalendarSplit(LiveTaskItems(db.Slots(), options.Program), options.Today, nullptr))
                WriteExportFile(o.File + PathSeparator + one.Uid + ".ics", one.Data, db.Path());
        } else {
            WriteExportFile(o.File, result.Data, db.Path());
        }
    } catch (const EExportRefused& e) {
        err << e.what() << '\n';
        return 1;
    } catch (const FileError& e) {
        // Worded as the window words it: what to check, then the system's own words.
        err << TaskMessages::CannotWrite(o.File, e.what()) << '\n';
        return 1;
    }
    out << TaskMessages::Exported(result.Count, o.File) << '\n';
    return 0;
}

int Import(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    TTaskFile file;
    if (o.File != "-" && DirectoryExists(o.File)) {
        std::string failedPath;
        try {
            file = ReadCalendarFolder(o.File, failedPath);
        } catch (const std::length_error& e) {
            err << e.what() << '\n';
            return 1;
        }
        if (file.Error != feNone) {
            err << failedPath << ": " << FileErrorText(file) << '\n';
            return 1;
        }
    } else {
        // Standard input is held to the bound of a file: the byte past it is the last one read.
        const std::string data = o.File == "-" ? ReadStdIn(ImportFileLimit) : ReadImportFile(o.File);
        if (data.size() > ImportFileLimit) {
            err << TaskMessages::ImportTooLarge << '\n';
            return 1;
        }
        file = ReadTaskFile(data, *o.Format);
        if (file.Error != feNone) {
            err << FileErrorText(file) << '\n';
            return 1;
        }
    }
    if (!db.Load(!o.DryRun)) return 1;
    const TImportPlan plan = PlanImport(db.Slots(), file, TodayDayCount(), o.ImportProgram);
    for (const auto& refused : plan.Refused) err << RefusedText(refused) << '\n';
    for (const auto& updated : plan.Updated) out << UpdatedText(updated) << '\n';
    for (const auto& skipped : plan.Skipped) out << SkippedText(skipped) << '\n';
    if (const std::string notes = ImportNotesText(plan.Notes); !notes.empty()) out << notes << '\n';
    const int updated = static_cast<int>(plan.Updated.size());
    const bool refuse = !plan.Refused.empty() && !o.Partial;
    if (o.DryRun) {
        std::vector<TTaskItem> added;
        for (const auto& a : plan.Added) added.push_back(TaskItemOf(a.Slot, a.Record));
        if (!added.empty()) out << TaskTable(added, true);
        out << TaskMessages::ImportWouldAdd(static_cast<int>(plan.Added.size()), static_cast<int>(plan.Skipped.size()),
                                            static_cast<int>(plan.Refused.size()), updated)
            << '\n';
        if (refuse) err << TaskMessages::ImportNothingAdded << '\n';
        return refuse ? 1 : 0;
    }
    if (refuse) {
        err << TaskMessages::ImportNothingAdded << '\n';
        return 1;
    }
    if (plan.ChangesTable()) {
        ApplyImportPlan(db.Slots(), plan);
        if (!db.Save()) return 1;
    }
    out << TaskMessages::ImportAdded(static_cast<int>(plan.Added.size()), static_cast<int>(plan.Skipped.size()),
                                     static_cast<int>(plan.Refused.size()), updated)
        << '\n';
    return 0;
}

int Versions(TToolDatabase& db, std::ostream& out, std::ostream& err) {
    std::vector<TVersionInfo> versions;
    try {
        versions = db.Session().Versions();
    } catch (const std::exception& e) {
        err << TaskMessages::CannotListVersions(e.what()) << '\n';
        return 1;
    }
    if (versions.empty()) {
        out << TaskMessages::NoVersions << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Версия", "Дата", "Время", "Заданий"});
    for (const TVersionInfo& v : versions)
        rows.push_back({v.Name(), v.Stamp.DateText(), v.Stamp.TimeText(),
                        v.Damaged ? TaskMessages::VersionDamaged : std::to_string(v.TaskCount)});
    out << Columns(rows);
    return 0;
}

int Restore(TToolDatabase& db, const TOrdelinOptions& o, std::ostream& out, std::ostream& err) {
    // Looked up before the database is touched: a wrong name changes nothing.
    {
        auto table = std::make_unique<TTaskSlots>();
        const TRestoreResult read = db.Session().ReadVersion(o.Version, *table);
        if (!read.Ok()) {
            err << TDatabaseSession::RestoreMessage(read, o.Version, db.Path(), TMessageAudience::Tool).Text << '\n';
            return 1;
        }
    }
    // A damaged database is set aside by this load, so a restore is the way back from it.
    if (!db.Load(true)) return 1;
    TVersionInfo version;
    int count = 0;
    if (!db.Restore(o.Version, version, count)) return 1;
    out << TaskMessages::Restored(version.Stamp.DateText(), version.Stamp.TimeText(), count) << '\n';
    return 0;
}

}  // namespace

int RunOrdelinCommand(const TOrdelinOptions& o, std::ostream& machineOut, std::ostream& rawErr) {
    // Everything for people is escaped for the terminal; the machine formats go out as their writers made
    // them, escaped by their own rules.
    TTerminalStream people(machineOut), err(rawErr);
    const bool machine =
        (o.Verb == TOrdelinVerb::List && o.Format) || (o.Verb == TOrdelinVerb::Export && o.File == "-");
    std::ostream& out = machine ? machineOut : people;
    if (o.Verb == TOrdelinVerb::Help) {
        out << OrdelinHelp(o.HelpFor);
        return 0;
    }
    TToolDatabase db(DatabasePathOf(o), err);
    switch (o.Verb) {
    case TOrdelinVerb::Help: break;
    case TOrdelinVerb::Programs: return Programs(db, out);
    case TOrdelinVerb::List: return List(db, o, out, err);
    case TOrdelinVerb::Show: return Show(db, o, out, err);
    case TOrdelinVerb::Add: return Add(db, o, out, err);
    case TOrdelinVerb::Mark:
    case TOrdelinVerb::Delete: return Change(db, o, out, err);
    case TOrdelinVerb::Export: return Export(db, o, out, err);
    case TOrdelinVerb::Import: return Import(db, o, out, err);
    case TOrdelinVerb::Versions: return Versions(db, out, err);
    case TOrdelinVerb::Restore: return Restore(db, o, out, err);
    case TOrdelinVerb::Edit: return EditTask(db, o, out, err);
    }
    return 1;
}
