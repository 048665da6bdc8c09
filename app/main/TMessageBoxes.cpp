#include "app/main/TMessageBoxes.h"

#include <QWidget>

namespace {
TMessageBoxes::THook& Hook() {
    static TMessageBoxes::THook hook;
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

QString TMessageBoxes::ErrorText(const QString& message) {
    if (message.endsWith(QLatin1Char('.'))) return message;
    return message + QLatin1Char('.');
}

void TMessageBoxes::SetHook(THook hook) { Hook() = std::move(hook); }

void TMessageBoxes::Show(QWidget* owner, const TMessageRecord& record) {
    if (Hook()) {
        Hook()(record);
        return;
    }
    QMessageBox box(record.Icon, record.Caption, record.Text, QMessageBox::Ok, owner);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
