#pragma once
// A window stand-in for the task store tests: holds the controls' state and logs every change and every
// message box in the order they happened.
#include <initializer_list>
#include <string>
#include <vector>

#include "taskstore/ITaskView.h"

// A program box over two fields of the fake view, so that tests set and read those fields directly.
class FakeProgramBox final : public IProgramBox {
public:
    FakeProgramBox(std::string& text, std::vector<std::string>& items) : FText(text), FItems(items) {}

    std::string Text() const override { return FText; }
    void SetText(const std::string& text) override { FText = text; }
    int ItemCount() const override { return static_cast<int>(FItems.size()); }
    std::string Item(int index) const override { return FItems.at(static_cast<std::size_t>(index)); }
    void ClearItems() override { FItems.clear(); }
    void AddItem(const std::string& text) override { FItems.push_back(text); }

private:
    std::string& FText;
    std::vector<std::string>& FItems;
};

// The controls' state, apart from the view so that copying a view copies only this.
struct FakeControls {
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
    int Selected = -1;
    int ListWidth = 400;
    int ColumnWidth = -1;
    int Action = 0;
    std::string Status;
    int Progress = 0;
    std::vector<int> ProgressHistory;
    std::vector<std::string> Messages;
    // Status changes ("status: ...") and message boxes ("box: ...") interleaved in order.
    std::vector<std::string> Log;
};

class FakeTaskView : public ITaskView, public FakeControls {
public:
    FakeTaskView() = default;
    // A copy takes the other's state; its boxes stay on its own fields.
    FakeTaskView(const FakeTaskView& other) : ITaskView(), FakeControls(other) {}
    FakeTaskView& operator=(const FakeTaskView& other) {
        FakeControls::operator=(other);
        return *this;
    }

    IProgramBox& NameBox() override { return FNameBox; }
    IProgramBox& ToBox() override { return FToBox; }

    std::string TaskText() const override { return Text; }

    int TaskItemCount() const override { return static_cast<int>(Items.size()); }
    std::string TaskItemCaption(int index) const override { return Items.at(static_cast<std::size_t>(index)).Caption; }
    bool TaskItemChecked(int index) const override { return Items.at(static_cast<std::size_t>(index)).Checked; }
    int SelectedTaskItem() const override { return Selected; }
    void ClearTaskItems() override {
        Items.clear();
        Selected = -1;
    }
    void AddTaskItem(const std::string& caption, int imageIndex) override {
        Items.push_back({caption, imageIndex, false});
    }
    int TaskListWidth() const override { return ListWidth; }
    void SetTaskColumnWidth(int width) override { ColumnWidth = width; }

    int ActionIndex() const override { return Action; }

    std::string StatusText() const override { return Status; }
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
        for (int i : indices) Items.at(static_cast<std::size_t>(i)).Checked = true;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const Item& item : Items) out.push_back(item.Caption);
        return out;
    }

private:
    FakeProgramBox FNameBox{Name, NameItems};
    FakeProgramBox FToBox{To, ToItems};
};
