// The window is waited for before anything is sent to it: an offscreen window takes keys only once shown.
#include "TWindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

bool TWindowTest::OpenSandbox(bool recordBoxes) {
    FSandbox = std::make_unique<TestSandbox>();
    if (!FSandbox->IsValid()) return false;
    if (recordBoxes) FBoxes = std::make_unique<TMessageRecorder>();
    return true;
}

// FormCreate runs before the window is shown, as a separate step from the constructor. False means
// the window did not get exposed, or active when that was asked for, within Qt's waiting time.
bool TWindowTest::StartWindow(TShown shown) {
    FWindow = std::make_unique<TfrmMain>();
    FWindow->RunGuarded(&TfrmMain::FormCreate);
    FWindow->show();
    if (!QTest::qWaitForWindowExposed(FWindow.get())) return false;
    if (shown == TShown::Active) {
        FWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(FWindow.get())) return false;
    }
    return true;
}

void TWindowTest::CloseAll() {
    // While the window goes, the recorder and the sandbox's current folder are still in place.
    FWindow.reset();
    FBoxes.reset();
    FSandbox.reset();
}

void TWindowTest::Add(const QString& program, const QString& text) {
    FWindow->txtTo->setEditText(program);
    FWindow->txtText->setPlainText(text);
    FWindow->cmdAdd->click();
}

void TWindowTest::AddTyped(const QString& program, const QString& text, bool focusProgram) {
    TfrmMain& w = *FWindow;
    // The page must be in front, since the mouse click below is sent to a button on it.
    w.PagePanel1->setCurrentWidget(w.TabSheet3);
    if (focusProgram) w.txtTo->setFocus();
    // With the old text selected, the first typed letter replaces it.
    w.txtTo->lineEdit()->selectAll();
    Type(w.txtTo->lineEdit(), program);
    w.txtText->clear();
    Type(w.txtText, text);
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
}

void TWindowTest::Type(QWidget* widget, const QString& text) {
    // One press and release for each QChar: "Дом" gives three clicks, each carrying its letter as
    // text.
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
