// The in-place edit of a caption: the handler runs while the item still shows its old caption, the
// item shows the handler's S afterwards, a refused or failed edit keeps the old caption, and a
// cancelled edit calls nothing.
#include "app/main/TTaskListDelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

// Drives a real tree widget with the delegate installed and records the handler calls, so that
// what happens around the end of an edit can be checked. init builds a window with two editable
// rows and gives the delegate a lambda that appends a TCall to FCalls and then returns what
// FAnswer says. A test must set FAnswer before it ends an edit, because calling an empty
// std::function throws. StartEdit opens the editor, a key click ends the edit, and the test then
// compares FCalls and the captions shown.
class TestTaskListDelegate : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void endingTheEditCallsTheHandlerOnce_data();
    void endingTheEditCallsTheHandlerOnce();
    void cancelledEditCallsNothing();
    void focusTakenByTheHandlerDoesNotEndTheEditTwice();

private:
    QLineEdit* StartEdit(int row);

    struct TCall {
        int Row = -1;
        // Read from the item inside the handler, the one moment that shows whether the new caption
        // was written too early.
        QString CaptionDuringCall;
        std::string S;
    };
    QWidget* FWindow = nullptr;
    QTreeWidget* FList = nullptr;
    // Gives the focus somewhere to go when a handler takes it from the editor.
    QLineEdit* FOther = nullptr;
    QList<TCall> FCalls;
    std::function<bool(std::string&)> FAnswer;
};

void TestTaskListDelegate::init() {
    // QTest runs all tests and data rows on one object, so calls recorded by the previous row have
    // to go.
    FCalls.clear();
    FWindow = new QWidget;
    auto* layout = new QVBoxLayout(FWindow);
    FList = new QTreeWidget;
    FOther = new QLineEdit;
    layout->addWidget(FList);
    layout->addWidget(FOther);
    FList->setColumnCount(1);
    FList->setRootIsDecorated(false);
    for (const char* caption : {"01.03.2024: first", "02.03.2024: second"}) {
        auto* item = new QTreeWidgetItem(FList, {QString::fromUtf8(caption)});
        // Items of a QTreeWidget are not editable by default; without this flag no editor would
        // open.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    FList->setItemDelegate(new TTaskListDelegate(
        [this](int row, std::string& s) {
            // Recorded before FAnswer runs, since that may rewrite s: in the row "handler changes
            // S" the record keeps "05.03.2024: new" while the list ends with "05.03.2024: NEW".
            FCalls.append({row, FList->topLevelItem(row)->text(0), s});
            return FAnswer(s);
        },
        FList));
    FWindow->show();
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow));
}

void TestTaskListDelegate::cleanup() {
    delete FWindow;
    FWindow = nullptr;
}

QLineEdit* TestTaskListDelegate::StartEdit(int row) {
    FList->setCurrentItem(FList->topLevelItem(row));
    FList->editItem(FList->topLevelItem(row), 0);
    // Item views create their editors as children of the viewport. The result is null when no
    // editor opened, so callers check it before typing.
    return FList->viewport()->findChild<QLineEdit*>();
}

void TestTaskListDelegate::endingTheEditCallsTheHandlerOnce_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");  // 0 accept, 1 refuse, 2 accept and change S
    QTest::addColumn<QString>("shown");
    QTest::newRow("accepted") << 1 << "05.03.2024: new" << 0 << "05.03.2024: new";
    // The refusal comes from answer 1 alone; this handler never looks at the date.
    QTest::newRow("refused or failed") << 0 << "31.02.2024: bad" << 1 << "01.03.2024: first";
    QTest::newRow("handler changes S") << 0 << "05.03.2024: new" << 2 << "05.03.2024: NEW";
    QTest::newRow("unchanged text") << 0 << "01.03.2024: first" << 0 << "01.03.2024: first";
    QTest::newRow("cyrillic") << 1 << "05.03.2024: задание" << 0 << "05.03.2024: задание";
}

void TestTaskListDelegate::endingTheEditCallsTheHandlerOnce() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    const QString before = FList->topLevelItem(row)->text(0);
    FAnswer = [answer](std::string& s) {
        if (answer == 2) s = "05.03.2024: NEW";
        return answer != 1;
    };
    QLineEdit* editor = StartEdit(row);
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The list commits an edit ended by Enter once the key has been handled.
    QTRY_COMPARE(FCalls.size(), 1);
    // Runs what is still queued after the first call, so that a late second call would raise the
    // count to 2.
    QApplication::processEvents();
    QCOMPARE(FCalls.size(), 1);
    QCOMPARE(FCalls[0].Row, row);
    QCOMPARE(FCalls[0].CaptionDuringCall, before);
    QCOMPARE(QString::fromStdString(FCalls[0].S), typed);
    QCOMPARE(FList->topLevelItem(row)->text(0), shown);
    // The other item is untouched.
    QCOMPARE(FList->topLevelItem(1 - row)->text(0), QString(row == 0 ? "02.03.2024: second" : "01.03.2024: first"));
}

void TestTaskListDelegate::cancelledEditCallsNothing() {
    FAnswer = [](std::string&) { return true; };
    QLineEdit* editor = StartEdit(0);
    QVERIFY(editor);
    editor->setText(QStringLiteral("05.03.2024: new"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    QVERIFY(FCalls.isEmpty());
    // A closed editor may exist until its deferred deletion runs, so a hidden one counts as closed
    // too.
    QVERIFY(!FList->viewport()->findChild<QLineEdit*>() || !FList->viewport()->findChild<QLineEdit*>()->isVisible());
    QCOMPARE(FList->topLevelItem(0)->text(0), QStringLiteral("01.03.2024: first"));
}

// A message box shown by the handler takes the focus from the editor while the edit is ending.
void TestTaskListDelegate::focusTakenByTheHandlerDoesNotEndTheEditTwice() {
    // Moving the focus and running events here delivers the editor's focus-out while the first
    // call is still on the stack, which is where a second end of the same edit could begin.
    FAnswer = [this](std::string&) {
        FOther->setFocus();
        QApplication::processEvents();
        return true;
    };
    QLineEdit* editor = StartEdit(0);
    QVERIFY(editor);
    // The editor must hold the focus first, or taking it away would cause no focus-out.
    editor->setFocus();
    editor->setText(QStringLiteral("05.03.2024: new"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(FCalls.size(), 1);
    QApplication::processEvents();
    QCOMPARE(FCalls.size(), 1);
    QCOMPARE(FList->topLevelItem(0)->text(0), QStringLiteral("05.03.2024: new"));
}

QTEST_MAIN(TestTaskListDelegate)
#include "tst_task_list_delegate.moc"
