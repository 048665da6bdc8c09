/*
 * Passes text between a combo box and the task store, converting QString to UTF-8 and back, and
 * guards the edit field whenever the list is changed.
 */
#include "app/main/TProgramBox.h"

#include <QComboBox>

namespace {
// Clearing or filling the list of an editable combo box must not touch what its edit field shows.
class TKeepEditText {
public:
    explicit TKeepEditText(QComboBox* box) : FBox(box), FText(box->currentText()) {}
    // With "calc" in the field, clear() empties it and this puts "calc" back. An unchanged field
    // is left alone.
    ~TKeepEditText() {
        if (FBox->currentText() != FText) FBox->setEditText(FText);
    }
    TKeepEditText(const TKeepEditText&) = delete;
    TKeepEditText& operator=(const TKeepEditText&) = delete;

private:
    QComboBox* FBox;
    QString FText;
};
}  // namespace

std::string TProgramBox::Text() const { return FBox->currentText().toStdString(); }

void TProgramBox::SetText(const std::string& text) { FBox->setEditText(QString::fromStdString(text)); }

int TProgramBox::ItemCount() const { return FBox->count(); }

std::string TProgramBox::Item(int index) const { return FBox->itemText(index).toStdString(); }

void TProgramBox::ClearItems() {
    TKeepEditText keep(FBox);
    FBox->clear();
}

void TProgramBox::AddItem(const std::string& text) {
    TKeepEditText keep(FBox);
    FBox->addItem(QString::fromStdString(text));
}
