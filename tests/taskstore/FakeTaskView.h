/*
 * Backs each ITaskView call with plain public fields, so a test plays the user by setting them and
 * then reads back what the code under test did to the window. Getters return the fields as they
 * stand, and setters overwrite them or append to a list. Status texts and message boxes also go
 * into one shared log, so a test can check their order against each other.
 */
#pragma once
// A window stand-in for the task store tests: holds the controls' state and logs every change and every
// message box in the order they happened.
#include <initializer_list>
#include <string>
#include <vector>

#include "taskstore/ITaskView.h"

class FakeTaskView : public ITaskView {
public:
    struct Item {
        std::string Caption;
        int ImageIndex = 0;
        bool Checked = false;
    };

    std::string Name;
    std::vector<std::string> NameItems;
    std::string To;
    std::vector<std::string> ToItems;
    std::string Text;
    std::vector<Item> Items;
    // -1 means no row is selected; ClearTaskItems goes back to it.
    int Selected = -1;
    int ListWidth = 400;
    // Stays -1 until SetTaskColumnWidth is called, so a test can tell whether a width was set.
    int ColumnWidth = -1;
    int Action = 0;
    std::string Status;
    int Progress = 0;
    // Keeps repeated and falling positions too, where Progress holds just the last one.
    std::vector<int> ProgressHistory;
    std::vector<std::string> Messages;
    // Status changes ("status: ...") and message boxes ("box: ...") interleaved in order.
    std::vector<std::string> Log;

    std::string NameText() const override { return Name; }
    void SetNameText(const std::string& text) override { Name = text; }
    int NameItemCount() const override { return static_cast<int>(NameItems.size()); }
    // A bad index throws std::out_of_range: -1 cast to size_t becomes a huge number, so at()
    // rejects it as well.
    std::string NameItem(int index) const override { return NameItems.at(static_cast<std::size_t>(index)); }
    void ClearNameItems() override { NameItems.clear(); }
    void AddNameItem(const std::string& text) override { NameItems.push_back(text); }

    std::string ToText() const override { return To; }
    void SetToText(const std::string& text) override { To = text; }
    int ToItemCount() const override { return static_cast<int>(ToItems.size()); }
    std::string ToItem(int index) const override { return ToItems.at(static_cast<std::size_t>(index)); }
    void ClearToItems() override { ToItems.clear(); }
    void AddToItem(const std::string& text) override { ToItems.push_back(text); }

    std::string TaskText() const override { return Text; }

    int TaskItemCount() const override { return static_cast<int>(Items.size()); }
    std::string TaskItemCaption(int index) const override { return Items.at(static_cast<std::size_t>(index)).Caption; }
    bool TaskItemChecked(int index) const override { return Items.at(static_cast<std::size_t>(index)).Checked; }
    int SelectedTaskItem() const override { return Selected; }
    // The selection goes with the rows, or the old index would point at another row after a
    // refill.
    void ClearTaskItems() override {
        Items.clear();
        Selected = -1;
    }
    // New rows start unticked, so ticks don't survive a clear and refill.
    void AddTaskItem(const std::string& caption, int imageIndex) override {
        Items.push_back({caption, imageIndex, false});
    }
    int TaskListWidth() const override { return ListWidth; }
    void SetTaskColumnWidth(int width) override { ColumnWidth = width; }

    int ActionIndex() const override { return Action; }

    std::string StatusText() const override { return Status; }
    // Logged even when the text is unchanged; assigning Status directly leaves no entry.
    void SetStatusText(const std::string& text) override {
        Status = text;
        Log.push_back("status: " + text);
    }
    void SetProgress(int position) override {
        Progress = position;
        ProgressHistory.push_back(position);
    }

    void ShowMessage(const std::string& text) override {
        Messages.push_back(text);
        Log.push_back("box: " + text);
    }

    // Ticks the items whose positions are given.
    void Tick(std::initializer_list<int> indices) {
        // Adds to the ticks already there: Tick({0, 2}) leaves row 1 as it was.
        for (int i : indices) Items.at(static_cast<std::size_t>(i)).Checked = true;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const Item& item : Items) out.push_back(item.Caption);
        return out;
    }
};
