// The task handlers driven through the real window, its buttons, list and action box, against a
// real database in a folder of the test's own: open, add, apply each action, show by double click
// and edit in place (stored, refused, impossible date).
#include "app/main/TfrmMain.h"
#include "TWindowTest.h"
#include "platform/DatabaseLock.h"
#include "taskstore/TaskMessages.h"

#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {
// Feeds the window mouse and key events, then judges the outcome in three places: the recorded
// message boxes, the rows of the list and the database, whose contents are read back by opening
// the program again, by restarting the window or as raw bytes. FBoxes keeps collecting, so a test
// clears it just before the step it wants to judge. Most input goes through the helpers Add, Open
// and StartEdit, which leave different pages in front. The data functions supply rows whose
// numbers are positions in the action box and in ImageList1.
QString Today() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")); }

// The caption the list shows for a task added today: "dd.MM.yyyy: text". Tests build it at the
// moment of comparing, so no fixed date is written into them.
QString Caption(const QString& text) { return Today() + QStringLiteral(": ") + text; }

// Whether the list has an in-place editor open.
bool Editing(const QTreeWidget* list) {
    // Qt puts an item editor into the viewport of its view, not into the view itself. A closed
    // editor can linger there until its deferred deletion, hence the test for visibility. That
    // test also answers no when the list's page is not in front, so ask before changing pages.
    const QLineEdit* editor = list->viewport()->findChild<QLineEdit*>();
    return editor != nullptr && editor->isVisible();
}
}  // namespace

class TestTaskHandlers : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openingAProgramListsItsTasks();
    void openingWithoutANameAsksForOne();
    void addingATaskStoresAndListsIt();
    void applyingAnActionToTickedTasks_data();
    void applyingAnActionToTickedTasks();
    void doubleClickShowsTheTaskText();
    void doubleClickOnTheSelectedTaskOnlyShowsItsText();
    void clickOnTheSelectedTaskEditsInPlace_data();
    void clickOnTheSelectedTaskEditsInPlace();
    void aReadOnlyDatabaseDisablesTheChangingControlsUntilItIsWritable();
    void aBusyDatabaseIsWaitedForWithAWindowThatSaysSo();
    void editingACaptionInPlace_data();
    void editingACaptionInPlace();

private:
    void Start();
    void Add(const QString& program, const QString& text);
    void Open(const QString& program);
    QStringList Captions() const;
    QLineEdit* StartEdit(int row);
};

void TestTaskHandlers::init() {
    // The sandbox comes first because the window started next works on the database in it. QtTest
    // does not run the test function when init has failed.
    QVERIFY(OpenSandbox());
    Start();
}

void TestTaskHandlers::cleanup() { CloseAll(); }

// Kept apart from init so that a test can reset FWindow and start a second window over the same
// sandbox. A failed QVERIFY leaves just this method: the test is marked as failed, but its caller
// carries on.
void TestTaskHandlers::Start() {
    QVERIFY(StartWindow(TShown::Exposed));
    // Boxes from the start itself must not count towards what a test compares.
    FBoxes->Clear();
}

// Hides the inherited Add that other window tests call, so the adds of this class go through
// AddTyped. An add leaves its confirmation in FBoxes.
void TestTaskHandlers::Add(const QString& program, const QString& text) { AddTyped(program, text, true); }

void TestTaskHandlers::Open(const QString& program) {
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet1);
    // Selecting everything makes the typed name replace the old one instead of being joined to it.
    w.txtName->lineEdit()->selectAll();
    Type(w.txtName->lineEdit(), program);
    // Typing an empty string sends no key that could overwrite the selection, so the field has to
    // be emptied directly.
    if (program.isEmpty()) w.txtName->lineEdit()->clear();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
}

QStringList TestTaskHandlers::Captions() const {
    QStringList captions;
    for (int i = 0; i < FWindow->lstText->topLevelItemCount(); ++i)
        captions.append(FWindow->lstText->topLevelItem(i)->text(0));
    return captions;
}

// Opens the editor with F2, which needs no waiting, unlike the click on a selected row. The key
// reaches the list's current item, so page, item and focus are set first. Returns null when no
// editor opened; callers check that before using it.
QLineEdit* TestTaskHandlers::StartEdit(int row) {
    QTreeWidget* list = FWindow->lstText;
    FWindow->PagePanel1->setCurrentWidget(FWindow->TabSheet2);
    list->setCurrentItem(list->topLevelItem(row));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    return list->viewport()->findChild<QLineEdit*>();
}

void TestTaskHandlers::openingAProgramListsItsTasks() {
    Add(QStringLiteral("Альфа"), QStringLiteral("первое"));
    Add(QStringLiteral("Beta"), QStringLiteral("second"));
    Add(QStringLiteral("Альфа"), QStringLiteral("третье"));
    // The three adds left their confirmations here, and the open below is expected to show no box.
    FBoxes->Clear();
    Open(QStringLiteral("Альфа"));
    TfrmMain& w = *FWindow;
    QVERIFY(FBoxes->Records().isEmpty());
    // Two of the three tasks belong to "Альфа"; they come in the order they were added, and the
    // one of "Beta" is absent.
    QCOMPARE(Captions(), (QStringList{Caption("первое"), Caption("третье")}));
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Для программы \"Альфа\" 2 заданий"));
    // Three adds give two names: adding to "Альфа" a second time makes no second entry.
    QCOMPARE(w.txtName->count(), 2);
    QCOMPARE(w.txtName->itemText(0), QStringLiteral("Альфа"));
    QCOMPARE(w.txtName->itemText(1), QStringLiteral("Beta"));
    QCOMPARE(w.txtTo->count(), 2);
    QCOMPARE(w.ProgressBar1->value(), 0);
    QCOMPARE(w.lstText->columnWidth(0), w.lstText->width() - 25);
    // Letter case counts: "альфа" is another program.
    Open(QStringLiteral("альфа"));
    QVERIFY(Captions().isEmpty());
    QCOMPARE(w.lblStatus->text(), QStringLiteral("Для программы \"альфа\" 0 заданий"));
    // Picking from the list opens it too.
    w.txtName->setCurrentIndex(1);
    // Entry 1 is still "Beta", so opening the unknown "альфа" has not put a name in front of it.
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    QCOMPARE(Captions(), QStringList{Caption("second")});
}

void TestTaskHandlers::openingWithoutANameAsksForOne() {
    Add(QStringLiteral("A"), QStringLiteral("x"));
    TfrmMain& w = *FWindow;
    // Status and rows are remembered because a refused open must leave the program shown before as
    // it was.
    const QString status = w.lblStatus->text();
    const QStringList before = Captions();
    FBoxes->Clear();
    Open(QString());
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Введите название программы")});
    QCOMPARE(FBoxes->Records()[0].Icon, QMessageBox::NoIcon);
    QCOMPARE(w.lblStatus->text(), status);
    QCOMPARE(Captions(), before);
    // The empty name has not become an entry of the list.
    QCOMPARE(w.txtName->count(), 1);
}

void TestTaskHandlers::addingATaskStoresAndListsIt() {
    TfrmMain& w = *FWindow;
    Add(QStringLiteral("Новая программа"), QStringLiteral("сделать что-то"));
    QCOMPARE(FBoxes->Texts(),
             QStringList{QStringLiteral("Задание для программы \"Новая программа\" успешно добавлено в базу данных")});
    QVERIFY(QFile::exists(FSandbox->DatabaseFile()));
    // The add page stays in front with what was typed; the name field shows the program.
    QCOMPARE(w.PagePanel1->currentWidget(), w.TabSheet3);
    QCOMPARE(w.txtTo->currentText(), QStringLiteral("Новая программа"));
    QCOMPARE(w.txtText->toPlainText(), QStringLiteral("сделать что-то"));
    QCOMPARE(w.txtName->currentText(), QStringLiteral("Новая программа"));
    QCOMPARE(w.txtName->count(), 1);
    QCOMPARE(Captions(), QStringList{Caption("сделать что-то")});
    // A new task carries image 0, the same one "пометить как активные" sets. Icons are compared as
    // rendered 16 by 16 images because QIcon has no comparison of its own, while QImage compares
    // pixels.
    QCOMPARE(w.lstText->topLevelItem(0)->icon(0).pixmap(16, 16).toImage(),
             w.ImageList1.Icon(0).pixmap(16, 16).toImage());
    // A task of two lines keeps both.
    w.txtText->clear();
    Type(w.txtText, QStringLiteral("строка 1"));
    QTest::keyClick(w.txtText, Qt::Key_Return);
    Type(w.txtText, QStringLiteral("строка 2"));
    // The program field still holds the name from the first add, so changing the text alone is
    // enough for a second task.
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    QCOMPARE(Captions().size(), 2);
    // QPlainTextEdit gives a line break as a bare line feed; the caption carries carriage return
    // and line feed.
    QCOMPARE(Captions()[1], Caption("строка 1\r\nстрока 2"));
    // The tasks outlive the window.
    FWindow.reset();
    // The old window is destroyed before the new one opens the same sandbox. Calling init here
    // instead would ask for a new sandbox.
    Start();
    // Nobody clicked cmdConnect in the new window: it shows the last program and its tasks by
    // itself.
    QCOMPARE(FWindow->txtName->currentText(), QStringLiteral("Новая программа"));
    QCOMPARE(Captions().size(), 2);
}

void TestTaskHandlers::applyingAnActionToTickedTasks_data() {
    // Position of the action in lstDo. It is not the image number: action 1 sets image 2, action 2
    // sets image 5 and action 3 sets image 1.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("image");  // -1: the ticked tasks are deleted
    QTest::addColumn<QString>("confirmation");
    const QString marked = QStringLiteral("Выделенные сообщения успешно помечены");
    QTest::newRow("пометить как активные") << 0 << 0 << marked;
    QTest::newRow("пометить как важные") << 1 << 2 << marked;
    QTest::newRow("пометить как выполненные") << 2 << 5 << marked;
    QTest::newRow("пометить как отмененные") << 3 << 1 << marked;
    QTest::newRow("удалить из базы") << 4 << -1 << QStringLiteral("Выделенные сообщения успешно удалены");
}

void TestTaskHandlers::applyingAnActionToTickedTasks() {
    QFETCH(int, action);
    QFETCH(int, image);
    QFETCH(QString, confirmation);
    TfrmMain& w = *FWindow;
    for (const char* text : {"один", "два", "три"}) Add(QStringLiteral("P"), QString::fromUtf8(text));
    // Start from a status no action sets, so that even "активные" shows a change.
    w.lstDo->setCurrentIndex(2);
    w.lstText->topLevelItem(0)->setCheckState(0, Qt::Checked);
    w.lstText->topLevelItem(1)->setCheckState(0, Qt::Checked);
    w.lstText->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // This button applies whichever action lstDo shows, marking as well as deleting.
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    FBoxes->Clear();

    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    w.lstDo->setCurrentIndex(action);
    w.lstText->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // The middle task stays unticked as the control. This relies on the first pass having cleared
    // its ticks: one left on "два" would change that task too and fail the check below.
    w.lstText->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    QCOMPARE(FBoxes->Texts(), QStringList{confirmation});

    // Runs twice, on the live list and on the list of a restarted window. A failed comparison
    // leaves the lambda alone and marks the test as failed, so the restart still takes place.
    const auto verify = [&] {
        TfrmMain& w = *FWindow;  // the window of the moment: the check runs again after a restart
        const QImage done = w.ImageList1.Icon(5).pixmap(16, 16).toImage();
        // After the deletion just the unticked "два" remains, still with the image of the first
        // pass.
        if (image < 0) {
            QCOMPARE(Captions(), QStringList{Caption("два")});
            QCOMPARE(w.lstText->topLevelItem(0)->icon(0).pixmap(16, 16).toImage(), done);
        } else {
            QCOMPARE(Captions(), (QStringList{Caption("один"), Caption("два"), Caption("три")}));
            const QImage marked = w.ImageList1.Icon(image).pixmap(16, 16).toImage();
            QCOMPARE(w.lstText->topLevelItem(0)->icon(0).pixmap(16, 16).toImage(), marked);
            QCOMPARE(w.lstText->topLevelItem(1)->icon(0).pixmap(16, 16).toImage(), done);
            QCOMPARE(w.lstText->topLevelItem(2)->icon(0).pixmap(16, 16).toImage(), marked);
        }
        // Applying an action clears the ticks, and they are not stored either, as the second run
        // shows.
        for (int i = 0; i < w.lstText->topLevelItemCount(); ++i)
            QCOMPARE(w.lstText->topLevelItem(i)->checkState(0), Qt::Unchecked);
    };
    verify();
    // Stored: the next start shows the same.
    FWindow.reset();
    Start();
    verify();
}

void TestTaskHandlers::doubleClickShowsTheTaskText() {
    Add(QStringLiteral("P"), QStringLiteral("полный текст задания"));
    Add(QStringLiteral("P"), QStringLiteral("второе"));
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    FBoxes->Clear();
    // Nothing selected: a double click below the items does nothing.
    w.lstText->clearSelection();
    // Near the lower edge of the viewport, well below the two rows.
    const QPoint empty(20, w.lstText->viewport()->height() - 5);
    QTest::mouseDClick(w.lstText->viewport(), Qt::LeftButton, {}, empty);
    QVERIFY(FBoxes->Records().isEmpty());
    // On an item: its text part in a plain box.
    const QRect first = w.lstText->visualItemRect(w.lstText->topLevelItem(0));
    // The click makes the row the selected one before the double click lands on it.
    QTest::mouseClick(w.lstText->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(w.lstText->viewport(), Qt::LeftButton, {}, first.center());
    // The box leaves out the date that stands before the text in the caption.
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("полный текст задания")});
    QCOMPARE(FBoxes->Records()[0].Icon, QMessageBox::NoIcon);
    // A double click does not start an edit of the caption, not even once the click delay is over.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    // No editor at all and a hidden one waiting for deletion are both fine here.
    const QLineEdit* editor = w.lstText->viewport()->findChild<QLineEdit*>();
    QVERIFY(!editor || !editor->isVisible());
    QCOMPARE(w.lstText->topLevelItem(0)->text(0), Caption("полный текст задания"));
    QCOMPARE(FBoxes->Records().size(), 1);
}

// The gestures as a real mouse sends them: press and release, then press, double click and release.
void TestTaskHandlers::doubleClickOnTheSelectedTaskOnlyShowsItsText() {
    Add(QStringLiteral("P"), QStringLiteral("полный текст"));
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    // With the row already current and the list focused, the first press and release alone are the
    // gesture that opens an editor after a delay. The double click that follows has to call that
    // edit off.
    w.lstText->setCurrentItem(w.lstText->topLevelItem(0));
    w.lstText->setFocus();
    FBoxes->Clear();
    QWidget* viewport = w.lstText->viewport();
    const QPoint at = w.lstText->visualItemRect(w.lstText->topLevelItem(0)).center() + QPoint(40, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("полный текст")});
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QVERIFY(!Editing(w.lstText));
    // Leaving the list afterwards saves nothing and says nothing.
    w.PagePanel1->setCurrentWidget(w.TabSheet1);
    // An editor losing the focus commits its text, so one left open unnoticed would show up here
    // as a second box.
    w.txtName->setFocus();
    QApplication::processEvents();
    QCOMPARE(FBoxes->Records().size(), 1);
}

void TestTaskHandlers::clickOnTheSelectedTaskEditsInPlace_data() {
    QTest::addColumn<bool>("change");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("changed caption") << true << QStringList{QStringLiteral("Сообщения успешно изменено")};
    // Return on an unchanged caption saves nothing: no confirmation, and the file stays the same
    // to the byte.
    QTest::newRow("caption left as it was") << false << QStringList{};
}

void TestTaskHandlers::clickOnTheSelectedTaskEditsInPlace() {
    QFETCH(bool, change);
    QFETCH(QStringList, boxes);
    Add(QStringLiteral("P"), QStringLiteral("текст"));
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    w.lstText->setCurrentItem(w.lstText->topLevelItem(0));
    w.lstText->setFocus();
    FBoxes->Clear();
    // The database as the add left it, for the byte comparison at the end.
    const QByteArray stored = [&] {
        QFile file(FSandbox->DatabaseFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QPoint at = w.lstText->visualItemRect(w.lstText->topLevelItem(0)).center() + QPoint(40, 0);
    QTest::mouseClick(w.lstText->viewport(), Qt::LeftButton, {}, at);
    // Not at once: a second click could still make it a double click.
    QVERIFY(!Editing(w.lstText));
    // Qt delays this edit by the double click interval; the macro keeps polling, for five seconds
    // by default.
    QTRY_VERIFY(w.lstText->viewport()->findChild<QLineEdit*>() != nullptr);
    QLineEdit* editor = w.lstText->viewport()->findChild<QLineEdit*>();
    // The editor holds the whole caption, date included, so the date is edited as text too.
    QCOMPARE(editor->text(), Caption(QStringLiteral("текст")));
    if (change) editor->setText(QStringLiteral("05.03.2024: другой текст"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Gives a box that was queued by the commit the chance to appear, which matters most for the
    // row expecting none.
    QApplication::processEvents();
    QCOMPARE(FBoxes->Texts(), boxes);
    QFile file(FSandbox->DatabaseFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Checks both directions: a changed caption must alter the file, an unchanged one must not.
    QCOMPARE(file.readAll() == stored, !change);
}

void TestTaskHandlers::aReadOnlyDatabaseDisablesTheChangingControlsUntilItIsWritable() {
    Add(QStringLiteral("P"), QStringLiteral("текст"));
    TfrmMain& w = *FWindow;
    const std::string path = FSandbox->DatabaseFile().toStdString();
    // The six ways to change data, in a fixed order: two buttons, three menu items and in-place
    // editing in the list. Undo is among those enabled at first because the add has left a step to
    // take back.
    const auto changing = [&] {
        return QList<bool>{w.cmdDelete->isEnabled(), w.cmdAdd->isEnabled(),
                           w.mnuImport->isEnabled(), w.mnuRestoreVersion->isEnabled(),
                           w.mnuUndo->isEnabled(),   w.lstText->editTriggers() != QAbstractItemView::NoEditTriggers};
    };
    QCOMPARE(changing(), QList<bool>(6, true));
    QVERIFY(w.cmdAdd->toolTip().isEmpty());
    QVERIFY(::chmod(path.c_str(), 0444) == 0);
    // The mode was changed behind the window's back; opening the program again is what makes it
    // look.
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    QCOMPARE(changing(), QList<bool>(6, false));
    const QString why = QString::fromUtf8(TaskMessages::ReadOnlyControl);
    // The list is the sixth control but shows no explanation, so five tips are compared.
    for (const QString& tip : {w.cmdDelete->toolTip(), w.cmdAdd->toolTip(), w.mnuImport->toolTip(),
                               w.mnuRestoreVersion->toolTip(), w.mnuUndo->toolTip()})
        QCOMPARE(tip, why);
    // A click on the selected line opens no editor over a database that cannot be saved.
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    w.lstText->setCurrentItem(w.lstText->topLevelItem(0));
    const QPoint at = w.lstText->visualItemRect(w.lstText->topLevelItem(0)).center() + QPoint(40, 0);
    // The same gesture that opens an editor in clickOnTheSelectedTaskEditsInPlace, followed by a
    // wait longer than the delay of that edit.
    QTest::mouseClick(w.lstText->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QVERIFY(!Editing(w.lstText));
    // Writable again: the next open enables them all.
    QVERIFY(::chmod(path.c_str(), 0644) == 0);
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    QCOMPARE(changing(), QList<bool>(6, true));
    QVERIFY(w.cmdAdd->toolTip().isEmpty());
}

namespace {
// Counts the paints of a widget.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        // False passes the event on, so the watched widget still paints itself.
        return false;
    }
};
}  // namespace

void TestTaskHandlers::aBusyDatabaseIsWaitedForWithAWindowThatSaysSo() {
    using namespace ordelin::platform;
    Add(QStringLiteral("P"), QStringLiteral("текст"));
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet1);
    // Paints still pending from the adding and the page change are done now, before the counter is
    // installed, and so are not taken for paints during the wait.
    QApplication::processEvents();
    // A second lock object on the same lock file plays the other program.
    DatabaseLock other(DatabaseLock::LockPathFor(FSandbox->DatabaseFile().toStdString()));
    QVERIFY(other.TryLock(LockRange::Operation) == LockOutcome::Taken);
    TPaintCounter painted;
    w.lblStatus->installEventFilter(&painted);
    // What the window shows a moment into the wait; then the other program lets go.
    QString statusWhileWaiting;
    // Stays at -1 if the timer has not fired by the time the click returns, which fails the check
    // for more than 0.
    int paintsWhileWaiting = -1;
    bool busyCursor = false;
    // The click further down does not return while the window waits, so this fires within it and
    // only if the wait keeps handling events. The samples are taken before the unlock, because the
    // wait may end as soon as the lock is free.
    QTimer::singleShot(400, [&] {
        statusWhileWaiting = w.lblStatus->text();
        paintsWhileWaiting = painted.Paints;
        busyCursor =
            QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        other.Unlock(LockRange::Operation);
    });
    FBoxes->Clear();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    w.lblStatus->removeEventFilter(&painted);
    QCOMPARE(statusWhileWaiting, QString::fromUtf8(TaskMessages::WaitingForOther));
    QVERIFY(paintsWhileWaiting > 0);
    QVERIFY(busyCursor);
    // The wait cursor has been taken off again; one left over would cover the whole application.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(FBoxes->Records().isEmpty());
    // Naming the program shows that the open went through after the wait instead of being given
    // up.
    QVERIFY(w.lblStatus->text().contains(QStringLiteral("\"P\"")));
}

void TestTaskHandlers::editingACaptionInPlace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("errorBox");
    // Empty here and in storedCaption stands for the old caption. That caption holds the date of
    // the run, so the test fills it in.
    QTest::addColumn<QString>("shownAfterEdit");
    QTest::addColumn<QString>("storedCaption");
    QTest::newRow("stored") << "05.03.2024: новый текст" << QStringList{"Сообщения успешно изменено"} << false
                            << "05.03.2024: новый текст"
                            << "05.03.2024: новый текст";
    // One digit for day and month does not fit XX.XX.XXXX. The list keeps what was typed although
    // nothing was stored, so the two expected captions differ.
    QTest::newRow("refused: no date") << "5.3.2024: новый текст"
                                      << QStringList{"В начале строки должна быть дата в формате XX.XX.XXXX"} << false
                                      << "5.3.2024: новый текст" << QString();
    // Fits the pattern, but February has no 31st. This ends in an error box, and the list goes
    // back to the old caption.
    QTest::newRow("impossible date") << "31.02.2024: новый текст" << QStringList{"'31.02.2024' is not a valid date."}
                                     << true << QString() << QString();
}

void TestTaskHandlers::editingACaptionInPlace() {
    QFETCH(QString, typed);
    QFETCH(QStringList, boxes);
    QFETCH(bool, errorBox);
    QFETCH(QString, shownAfterEdit);
    QFETCH(QString, storedCaption);
    Add(QStringLiteral("P"), QStringLiteral("старый текст"));
    Add(QStringLiteral("P"), QStringLiteral("другое"));
    const QString old = Caption(QStringLiteral("старый текст"));
    if (shownAfterEdit.isEmpty()) shownAfterEdit = old;
    if (storedCaption.isEmpty()) storedCaption = old;
    FBoxes->Clear();

    QLineEdit* editor = StartEdit(0);
    QVERIFY(editor);
    QCOMPARE(editor->text(), old);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(FBoxes->Texts(), boxes);
    QCOMPARE(FBoxes->Records()[0].Icon, errorBox ? QMessageBox::Critical : QMessageBox::NoIcon);
    QApplication::processEvents();
    QCOMPARE(FWindow->lstText->topLevelItem(0)->text(0), shownAfterEdit);
    // The neighbouring row must not be touched by the edit.
    QCOMPARE(FWindow->lstText->topLevelItem(1)->text(0), Caption(QStringLiteral("другое")));
    // What the database holds shows after the next open.
    FBoxes->Clear();
    QTest::mouseClick(FWindow->cmdConnect, Qt::LeftButton);
    QVERIFY(FBoxes->Records().isEmpty());
    // For the refused row this is where the typed "5.3.2024: новый текст" gives way to the stored
    // caption.
    QCOMPARE(Captions(), (QStringList{storedCaption, Caption(QStringLiteral("другое"))}));

    // Escape cancels an edit: nothing is called, nothing changes.
    editor = StartEdit(1);
    QVERIFY(editor);
    editor->setText(QStringLiteral("06.03.2024: не то"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    QVERIFY(FBoxes->Records().isEmpty());
    QCOMPARE(FWindow->lstText->topLevelItem(1)->text(0), Caption(QStringLiteral("другое")));
}

QTEST_MAIN(TestTaskHandlers)
#include "tst_task_handlers.moc"
