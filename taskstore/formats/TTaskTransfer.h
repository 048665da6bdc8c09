#pragma once
// Export and import for the main window: the window picks the file and asks before an import writes;
// everything else happens here, beside the task store, on the table the window shows and through the
// store's own save, with every outcome told through the window's message box.
#include <optional>
#include <string>
#include <vector>

#include "taskstore/formats/TaskFormat.h"
#include "taskstore/formats/TaskImport.h"

class ITaskView;
class TTaskStore;

class TTaskTransfer {
public:
    TTaskTransfer(ITaskView& view, TTaskStore& store) : FView(view), FStore(store) {}

    // Writes the live tasks of every program to path (a CSV with separator); tells how many, and what
    // the format could not carry exactly.
    void Export(const std::string& path, TTaskFormat format, char separator = ',');
    // Reads path and plans its import into the table, with program for the tasks the file gives none;
    // nothing, after telling the user, while the table is not the database or when the file cannot be
    // read. A folder is read as a calendar tool's folder of .ics files (format is not used then). With
    // several files at once, each is planned against the table as the plans of the files before it
    // (earlier) leave it, so they never take the same free slot and a task two files hold is added once.
    std::optional<TImportPlan> Plan(const std::string& path, TTaskFormat format,
                                    const std::optional<std::string>& program = std::nullopt,
                                    const std::vector<TImportPlan>& earlier = {});
    // Adds the planned tasks and changes the planned statuses with one save, then reloads the current program's list
    // and tells the user. When the save fails, the table is left as it was before.
    void Import(const TImportPlan& plan);
    // The same for the plans of several files, in their order: still one save, so one undo step.
    void Import(const std::vector<TImportPlan>& plans);

private:
    ITaskView& FView;
    TTaskStore& FStore;
};
