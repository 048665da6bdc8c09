// The kill test's child: loads the database in the given folder, then saves table after table until
// it is killed. It reports on standard output, one line each, "start k" once the load holds table k
// and "saved k" once the save of table k has returned.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "CrashTables.h"
#include "FakeTaskView.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskSlots.h"

using namespace reliability;

namespace {

// Unbuffered, so that a line the parent reads was really written before the kill.
void Report(const std::string& line) {
    const std::string out = line + "\n";
    if (::write(1, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::_Exit(5);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder [tables]\n", argv[0]);
        return 1;
    }
    const std::string path = std::string(argv[1]) + "/Ordelin.dat";
    const int tables = argc > 2 ? std::atoi(argv[2]) : 1000000;

    FakeTaskView view;
    view.Name = "crash";
    TZLBArchive archive;
    TTaskStore store(view, archive);
    store.LoadDatabase(path);
    if (!store.Loaded() || !view.Messages.empty()) {
        Report("load-failed " + (view.Messages.empty() ? std::string() : view.Messages.front()));
        return 2;
    }
    std::vector<TTaskRecord> live;
    for (int i = 0; i < TTaskSlots::Count; ++i)
        if (!TaskSlots[i].Text.Empty() || !TaskSlots[i].ProgramName.Empty()) live.push_back(TaskSlots[i]);
    const std::optional<int> start = live.empty() ? std::optional<int>(0) : CrashTableOf(live);
    if (!start) {
        Report("mixed");
        return 3;
    }
    Report("start " + std::to_string(*start));

    for (int k = *start + 1; k <= *start + tables; ++k) {
        TaskSlots.EmptyAll();
        const std::vector<TTaskRecord> table = CrashTable(k);
        for (std::size_t i = 0; i < table.size(); ++i) TaskSlots[static_cast<int>(i)] = table[i];
        store.SaveDatabase(path);
        if (!view.Messages.empty()) {
            Report("save-failed " + view.Messages.front());
            return 4;
        }
        Report("saved " + std::to_string(k));
    }
    return 0;
}
