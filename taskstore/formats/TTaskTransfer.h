#pragma once
// Export and import for the main window: the window picks the file and asks before an import writes;
// everything else happens here, beside the task store, on the table the window shows and through the
// store's own save, with every outcome told through the window's message box.
#include <optional>
#include <string>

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
    // read.
    std::optional<TImportPlan> Plan(const std::string& path, TTaskFormat format,
                                    const std::optional<std::string>& program = std::nullopt);
    // Adds the planned tasks and changes the planned statuses with one save, then reloads the current program's list
    // and tells the user. When the save fails, the table is left as it was before.
    void Import(const TImportPlan& plan);

private:
    ITaskView& FView;
    TTaskStore& FStore;
};
