#pragma once
// What the task store sees of a program box of the window (txtName, txtTo): the combo box's edit text
// and list, in UTF-8. The box itself stays the window's own control.
#include "taskstore/IProgramBox.h"

class QComboBox;

class TProgramBox final : public IProgramBox {
public:
    explicit TProgramBox(QComboBox* box) : FBox(box) {}

    std::string Text() const override;
    void SetText(const std::string& text) override;
    int ItemCount() const override;
    std::string Item(int index) const override;
    void ClearItems() override;
    void AddItem(const std::string& text) override;

private:
    QComboBox* FBox;
};
