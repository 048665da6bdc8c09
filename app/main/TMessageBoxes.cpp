/*
 * Shows the program's messages, errors and questions in modal boxes, or hands them to hooks
 * instead. ShowMessage and ShowError build a record and pass it to Show, while Ask has its own
 * path because it returns an answer. The hooks are shared by the whole process and stay set until
 * replaced; setting an empty one brings the boxes back.
 */
#include "app/main/TMessageBoxes.h"

#include "app/main/TMessageBox.h"

#include <QWidget>

namespace {
// Returned by reference, so SetHook assigns to the same object that Show and Ask test.
TMessageBoxes::THook& Hook() {
    static TMessageBoxes::THook hook;
    return hook;
}
TMessageBoxes::TAnswerHook& AnswerHook() {
    static TMessageBoxes::TAnswerHook hook;
    return hook;
}
}  // namespace

QString TMessageBoxes::Title() { return QStringLiteral("Ordelin"); }

void TMessageBoxes::ShowMessage(QWidget* owner, const QString& text) {
    Show(owner, {Title(), text, QMessageBox::NoIcon});
}

void TMessageBoxes::ShowError(QWidget* owner, const QString& message) {
    Show(owner, {Title(), ErrorText(message), QMessageBox::Critical});
}

// "Disk full" becomes "Disk full.", and a message that already ends in a full stop is left alone.
QString TMessageBoxes::ErrorText(const QString& message) {
    if (message.endsWith(QLatin1Char('.'))) return message;
    return message + QLatin1Char('.');
}

void TMessageBoxes::SetHook(THook hook) { Hook() = std::move(hook); }

void TMessageBoxes::SetAnswerHook(TAnswerHook hook) { AnswerHook() = std::move(hook); }

bool TMessageBoxes::Ask(QWidget* owner, const QString& text) {
    const TMessageRecord record{Title(), text, QMessageBox::Question};
    // Either hook alone suppresses the box. With no answer hook the result is false, the same as
    // No.
    if (Hook() || AnswerHook()) {
        if (Hook()) Hook()(record);
        return AnswerHook() && AnswerHook()(record);
    }
    TMessageBox box(record.Icon, record.Caption, record.Text, QMessageBox::Yes | QMessageBox::No, owner);
    // No answers both Enter and Escape, so agreeing takes a deliberate choice.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TMessageBoxes::Show(QWidget* owner, const TMessageRecord& record) {
    if (Hook()) {
        Hook()(record);
        return;
    }
    TMessageBox box(record.Icon, record.Caption, record.Text, QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
