#pragma once
// The in-place edit of a task caption. When the user ends the edit, the handler runs while the item
// still shows its old caption; when it returns, the item shows the (possibly changed) new text.
// A cancelled edit calls nothing, and when the handler fails the item keeps its old caption. It also
// draws each line of the list in one line of text.
#include <QStyledItemDelegate>

#include <functional>
#include <string>

class TTaskListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Gets the row and the new caption (UTF-8, in-out); true when the caption may change.
    using TEditedHandler = std::function<bool(int row, std::string& caption)>;

    TTaskListDelegate(TEditedHandler handler, QObject* parent);

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // A caption of several lines shows its first line with a mark, so that every line of the list is
    // one line high whichever task comes first; the tooltip shows it whole.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TEditedHandler FHandler;
    // A message box shown by the handler takes the focus from the editor, which would end the
    // same edit a second time.
    mutable bool FInHandler = false;
};
