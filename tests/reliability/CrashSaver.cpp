/*
 * Loads the database once, works out from the task slots which numbered table it held, and saves
 * the following tables through those same slots. Repeated runs on one folder therefore continue
 * the count. A message in the view ends the run.
 */
#include "CrashSaver.h"

#include <cstdlib>

#include <unistd.h>

#include "CrashTables.h"
#include "tests/support/FakeTaskView.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskSlots.h"

namespace reliability {

namespace {

// Unbuffered, so that a line the parent reads was really written before the kill.
void Report(int fd, const std::string& line) {
    const std::string out = line + "\n";
    if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::_Exit(5);
}

}  // namespace

void SaveTablesUntilKilled(const std::string& Folder, int ReportFd, int Tables) {
    const std::string path = Folder + "/Ordelin.dat";
    FakeTaskView view;
    view.Name = "crash";
    TZLBArchive archive;
    TTaskStore store(view, archive);
    store.LoadDatabase(path);
    if (!store.Loaded() || !view.Messages.empty()) {
        Report(ReportFd, "load-failed " + (view.Messages.empty() ? std::string() : view.Messages.front()));
        return;
    }
    std::vector<TTaskRecord> held;
    for (const TTaskRecord& slot : TaskSlots)
        if (!slot.Text.Empty() || !slot.ProgramName.Empty()) held.push_back(slot);
    // CrashTableOf gives nullopt for an empty list, so no used slots must be mapped to table 0
    // here.
    const std::optional<int> start = held.empty() ? std::optional<int>(0) : CrashTableOf(held);
    if (!start) {
        Report(ReportFd, "mixed");
        return;
    }
    Report(ReportFd, "start " + std::to_string(*start));

    for (int k = *start + 1; k <= *start + Tables; ++k) {
        // Tables differ in size: table 1 has 60 tasks and table 2 has 59, so without this slot 59
        // would keep a task of table 1.
        TaskSlots.EmptyAll();
        const std::vector<TTaskRecord> table = CrashTable(k);
        for (std::size_t i = 0; i < table.size(); ++i) TaskSlots[static_cast<int>(i)] = table[i];
        store.SaveDatabase(path);
        if (!view.Messages.empty()) {
            Report(ReportFd, "save-failed " + view.Messages.front());
            return;
        }
        // A kill just before this line leaves table k on disk with k - 1 as the last number
        // reported.
        Report(ReportFd, "saved " + std::to_string(k));
    }
}

}  // namespace reliability
