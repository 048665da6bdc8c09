/*
 * Sits between the list's in-place editor and its model. An ended edit goes to the handler first
 * and reaches the item only if the handler accepts it, while painting shortens the text on its way
 * to the screen and leaves the model's caption whole.
 */
#include "app/main/TTaskListDelegate.h"

#include "app/main/TTaskLine.h"

#include <QLineEdit>
#include <QPersistentModelIndex>

TTaskListDelegate::TTaskListDelegate(TEditedHandler handler, QObject* parent)
    : QStyledItemDelegate(parent), FHandler(std::move(handler)) {}

void TTaskListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const auto* edit = qobject_cast<QLineEdit*>(editor);
    // An editor that is not a line edit gets the base class's commit. A second commit arriving
    // while the handler runs is dropped, so one edit calls the handler once.
    if (!edit || FInHandler) {
        if (!edit) QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    std::string caption = edit->text().toStdString();
    const QPersistentModelIndex item(index);
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FInHandler};
    // Cleared by reset on every way out, an exception from the handler included; left set, it
    // would make each later edit be dropped.
    FInHandler = true;
    const bool accepted = FHandler(index.row(), caption);
    // The handler may have rebuilt the list; then there is no item left to rename.
    if (accepted && item.isValid()) model->setData(item, QString::fromStdString(caption), Qt::EditRole);
}

void TTaskListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = TTaskLine::ShownLine(option->text);
}

QWidget* TTaskListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Read by its name when it opens: what the line edits.
    if (editor != nullptr) editor->setAccessibleName(QStringLiteral("Дата и текст задания"));
    return editor;
}
