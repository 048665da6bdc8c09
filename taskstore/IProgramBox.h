#pragma once
// One of the window's two program boxes (txtName, txtTo): an editable box whose edit text is a program
// name and whose list holds the programs of the database. Texts are UTF-8, as the window shows them.
#include <string>

class IProgramBox {
public:
    virtual ~IProgramBox() = default;

    // The edit text.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // The list. Clearing or filling it leaves the edit text as it is.
    virtual int ItemCount() const = 0;
    virtual std::string Item(int index) const = 0;
    virtual void ClearItems() = 0;
    virtual void AddItem(const std::string& text) = 0;
};
