#pragma once
// What the task store needs of the main window. The window implements it; tests fake it.
// Every text is UTF-8, as the window shows it; the store converts to code page 1251 for storage.
#include <string>

#include "taskstore/IProgramBox.h"

class ITaskView {
public:
    virtual ~ITaskView() = default;

    // txtName: the current program and the list of programs.
    virtual IProgramBox& NameBox() = 0;
    // txtTo: the program for a new task, with the same list.
    virtual IProgramBox& ToBox() = 0;

    // txtText: the new task's text, its lines joined by "\r\n".
    virtual std::string TaskText() const = 0;

    // lstText: the task list.
    virtual int TaskItemCount() const = 0;
    virtual std::string TaskItemCaption(int index) const = 0;
    virtual bool TaskItemChecked(int index) const = 0;
    virtual int SelectedTaskItem() const = 0;  // -1 when nothing is selected
    virtual void ClearTaskItems() = 0;
    // Appends an item with its check box clear; imageIndex is the status byte, shown only when a picture exists.
    virtual void AddTaskItem(const std::string& caption, int imageIndex) = 0;
    virtual int TaskListWidth() const = 0;
    virtual void SetTaskColumnWidth(int width) = 0;

    // lstDo: the selected action, an index of TaskActions.
    virtual int ActionIndex() const = 0;

    // lblStatus and ProgressBar1.
    virtual std::string StatusText() const = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetProgress(int position) = 0;

    // A modal message box: caption "Ordelin", the text, no icon, one OK button.
    virtual void ShowMessage(const std::string& text) = 0;
};
