#pragma once
// Every box the program shows goes through here, so that tests can answer them without a modal loop.
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// What a box showed: the caption, the text and the icon.
struct TMessageRecord {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

class TMessageBoxes {
public:
    // The application title; every box carries it as its caption.
    static QString Title();

    // A message to the user: caption "Ordelin", the text, no icon, one OK button. Modal.
    static void ShowMessage(QWidget* owner, const QString& text);
    // The application's error box for a failure no handler caught: the message with a full stop
    // appended unless it ends with one, caption "Ordelin", error icon, one OK button. Modal.
    static void ShowError(QWidget* owner, const QString& message);
    static QString ErrorText(const QString& message);
    // A question before a change: caption "Ordelin", the text, the question icon, buttons Yes and No
    // (No is the default, so a stray Enter changes nothing). True for Yes.
    static bool Ask(QWidget* owner, const QString& text);

    // While a hook is set, boxes are handed to it instead of being shown. An empty hook restores them.
    using THook = std::function<void(const TMessageRecord&)>;
    static void SetHook(THook hook);
    // While set, a question is answered by it (the message hook sees the question first); while only
    // the message hook is set, every question is answered No.
    using TAnswerHook = std::function<bool(const TMessageRecord&)>;
    static void SetAnswerHook(TAnswerHook hook);

private:
    static void Show(QWidget* owner, const TMessageRecord& record);
};
