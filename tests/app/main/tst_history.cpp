// Undo, redo and kept versions through the real window: every kind of change undone and redone several
// steps deep by the "Правка" menu and by its keys on every page, with the database checked after each;
// a failed save during an undo; the restore dialog with a damaged version; and how the menu is drawn.
#include "app/main/TRestoreDialog.h"
#include "app/main/TXPMenu.h"
#include "app/main/TfrmMain.h"
#include "ShownText.h"
#include "TWindowTest.h"
#include "archive/TZLBArchive.h"
#include "platform/FaultInjection.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TVersionStore.h"
#include "taskstore/TaskFields.h"
#include "taskstore/TaskMessages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>
#include <memory>
#include <utility>

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

class TestHistory : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyKindOfChangeIsUndoneAndRedoneSeveralStepsDeep();
    void theKeysWorkOnEveryPage_data();
    void theKeysWorkOnEveryPage();
    void inATextFieldTheKeysUndoTheTyping_data();
    void inATextFieldTheKeysUndoTheTyping();
    void aFailedSaveDuringAnUndoLeavesTheTableAsTheDiskHasIt();
    void anUndoOverAnOutsideChangeIsRefused_data();
    void anUndoOverAnOutsideChangeIsRefused();
    void theRestoreDialogListsVersionsAndRestoresOne();
    void theEditMenuStandsAfterConnectionAndIsDrawnByTheMenuDrawing();

private:
    void Add(const QString& program, const QString& text);
    void Apply(int action, std::initializer_list<int> rows);
    void Edit(int row, const QString& caption);
    QStringList Captions() const;
    // The database as the task store reads it: "program|text|status" for each live task.
    QStringList Database() const;
    // Another program changes the first task's text, through the task store's own load and save.
    void ChangeOutside(const std::string& text) const;
};

void TestHistory::init() {
    QVERIFY(OpenSandbox());
    QVERIFY(StartWindow(TShown::Active));
    FBoxes->Clear();
}

void TestHistory::cleanup() {
    TRestoreDialog::SetHook({});
    CloseAll();
}

void TestHistory::Add(const QString& program, const QString& text) { AddTyped(program, text); }

void TestHistory::Apply(int action, std::initializer_list<int> rows) {
    TfrmMain& w = *FWindow;
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    w.lstDo->setCurrentIndex(action);
    for (int row : rows) w.lstText->topLevelItem(row)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
}

void TestHistory::Edit(int row, const QString& caption) {
    QTreeWidget* list = FWindow->lstText;
    FWindow->PagePanel1->setCurrentWidget(FWindow->TabSheet2);
    list->setCurrentItem(list->topLevelItem(row));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(caption);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

QStringList TestHistory::Captions() const {
    QStringList captions;
    for (int i = 0; i < FWindow->lstText->topLevelItemCount(); ++i)
        captions.append(FWindow->lstText->topLevelItem(i)->text(0));
    return captions;
}

QStringList TestHistory::Database() const {
    TZLBArchive archive;
    TTaskDatabase database(FSandbox->DatabaseFile().toStdString(), archive);
    auto table = std::make_unique<TTaskSlots>();
    if (!database.Load(*table).Ok()) return {QStringLiteral("(not loaded)")};
    QStringList tasks;
    for (const TTaskRecord& slot : *table)
        if (IsLiveSlot(slot))
            tasks.append(Q(ProgramNameOf(slot)) + QLatin1Char('|') + Q(TextOf(slot)) + QLatin1Char('|') +
                         QString::number(slot.Status));
    return tasks;
}

void TestHistory::ChangeOutside(const std::string& text) const {
    TZLBArchive archive;
    TTaskDatabase database(FSandbox->DatabaseFile().toStdString(), archive);
    auto table = std::make_unique<TTaskSlots>();
    QVERIFY(database.Load(*table).Ok());
    StoreText((*table)[0], text);
    QVERIFY(database.Save(*table).Ok());
}

void TestHistory::everyKindOfChangeIsUndoneAndRedoneSeveralStepsDeep() {
    TfrmMain& w = *FWindow;
    QVERIFY(!w.mnuUndo->isEnabled());
    QVERIFY(!w.mnuRedo->isEnabled());
    QCOMPARE(ShownText(w.mnuUndo->text()), QStringLiteral("Отменить"));
    QCOMPARE(ShownText(w.mnuRedo->text()), QStringLiteral("Повторить"));
    // Their Alt letters, free in "Правка" beside "&Найти…".
    QCOMPARE(w.mnuUndo->text().left(2), QStringLiteral("&О"));
    QCOMPARE(w.mnuRedo->text().left(2), QStringLiteral("&П"));

    struct Step {
        QString Undo;
        std::function<void()> Run;
    };
    const QList<Step> steps = {
        {QStringLiteral("Отменить: добавление задания"), [&] { Add(QStringLiteral("P"), QStringLiteral("один")); }},
        {QStringLiteral("Отменить: добавление задания"), [&] { Add(QStringLiteral("P"), QStringLiteral("два")); }},
        {QStringLiteral("Отменить: добавление задания"), [&] { Add(QStringLiteral("P"), QStringLiteral("три")); }},
        {QStringLiteral("Отменить: пометка 2 заданий как выполненных"),
         [&] {
             Apply(2, {0, 2});
         }},
        {QStringLiteral("Отменить: пометка 1 задания как важного"), [&] { Apply(1, {1}); }},
        {QStringLiteral("Отменить: изменение задания"), [&] { Edit(1, QStringLiteral("05.03.2024: два, иначе")); }},
        {QStringLiteral("Отменить: удаление 2 заданий"),
         [&] {
             Apply(4, {0, 1});
         }},
    };
    QList<QStringList> states{Database()};
    QList<QStringList> lists{Captions()};
    for (const Step& step : steps) {
        step.Run();
        QCOMPARE(ShownText(w.mnuUndo->text()), step.Undo);
        QVERIFY(w.mnuUndo->isEnabled());
        QVERIFY(!w.mnuRedo->isEnabled());
        // Reopened, so that the list shows the database also after the edit in place.
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        states.append(Database());
        lists.append(Captions());
        QVERIFY(states.last() != states[states.size() - 2]);
    }
    QCOMPARE(states.last(), QStringList{QStringLiteral("P|три|5")});
    FBoxes->Clear();

    // All the way back, then all the way forward again; the lists show each table.
    for (qsizetype i = steps.size(); i > 0; --i) {
        const QString undoText = ShownText(w.mnuUndo->text());
        w.mnuUndo->trigger();
        QCOMPARE(Database(), states[i - 1]);
        QCOMPARE(Captions(), lists[i - 1]);
        QCOMPARE(ShownText(w.mnuRedo->text()), QStringLiteral("Повторить") + undoText.mid(8));
    }
    QVERIFY(!w.mnuUndo->isEnabled());
    QCOMPARE(ShownText(w.mnuUndo->text()), QStringLiteral("Отменить"));
    for (qsizetype i = 1; i <= steps.size(); ++i) {
        w.mnuRedo->trigger();
        QCOMPARE(Database(), states[i]);
        QCOMPARE(Captions(), lists[i]);
    }
    QVERIFY(!w.mnuRedo->isEnabled());
    // Undo and redo report nothing when they succeed: the lists are the answer.
    QVERIFY(FBoxes->Records().isEmpty());
}

void TestHistory::theKeysWorkOnEveryPage_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("Подключение") << 0;
    QTest::newRow("ToDo") << 1;
    QTest::newRow("Добавить") << 2;
}

void TestHistory::theKeysWorkOnEveryPage() {
    QFETCH(int, page);
    TfrmMain& w = *FWindow;
    Add(QStringLiteral("P"), QStringLiteral("один"));
    const QStringList one = Database();
    Add(QStringLiteral("P"), QStringLiteral("два"));
    const QStringList two = Database();
    w.PagePanel1->setCurrentIndex(page);
    // A control of the page that is no text field: there the keys are the database's.
    QWidget* control = page == 0   ? static_cast<QWidget*>(w.cmdConnect)
                       : page == 1 ? static_cast<QWidget*>(w.lstText)
                                   : static_cast<QWidget*>(w.cmdAdd);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Database(), one);
    QTest::keyClick(control, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Database(), two);
    QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Database().isEmpty());
    QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Database(), one);
    QCOMPARE(w.PagePanel1->currentIndex(), page);
    QCOMPARE(QApplication::focusWidget(), control);
    QCOMPARE(ShownText(w.lblStatus->text()), QStringLiteral("Повторено: добавление задания"));
}

void TestHistory::inATextFieldTheKeysUndoTheTyping_data() {
    QTest::addColumn<int>("field");
    QTest::newRow("Программа on Подключение") << 0;
    QTest::newRow("Программа on Добавить") << 1;
    QTest::newRow("Что сделать") << 2;
}

void TestHistory::inATextFieldTheKeysUndoTheTyping() {
    QFETCH(int, field);
    TfrmMain& w = *FWindow;
    Add(QStringLiteral("P"), QStringLiteral("один"));
    const QStringList one = Database();
    w.PagePanel1->setCurrentIndex(field == 0 ? 0 : 2);
    QWidget* widget = field == 0   ? static_cast<QWidget*>(w.txtName->lineEdit())
                      : field == 1 ? static_cast<QWidget*>(w.txtTo->lineEdit())
                                   : static_cast<QWidget*>(w.txtText);
    const auto text = [&] {
        if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
        return static_cast<QPlainTextEdit*>(widget)->toPlainText();
    };
    widget->setFocus();
    QTest::keyClicks(widget, QStringLiteral("xyz"));
    const QString typed = text();
    QVERIFY(typed.endsWith(QStringLiteral("xyz")));
    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
    // Back to before the typing (the field's own steps may reach further back than "xyz").
    QVERIFY(!text().contains(QStringLiteral("xyz")));
    QCOMPARE(Database(), one);
    QTest::keyClick(widget, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text(), typed);
    QCOMPARE(Database(), one);
    // The menu still undoes the database's change from there.
    w.mnuUndo->trigger();
    QVERIFY(Database().isEmpty());
    // The combo box holds the focus for its edit line.
    QVERIFY(QApplication::focusWidget() == widget || QApplication::focusWidget() == widget->parentWidget());
    QCOMPARE(ShownText(w.lblStatus->text()), QStringLiteral("Отменено: добавление задания"));
}

void TestHistory::aFailedSaveDuringAnUndoLeavesTheTableAsTheDiskHasIt() {
    TfrmMain& w = *FWindow;
    Add(QStringLiteral("P"), QStringLiteral("один"));
    Add(QStringLiteral("P"), QStringLiteral("два"));
    const QStringList beforeDelete = Database();
    Apply(4, {0});
    const QStringList afterDelete = Database();
    const QStringList shown = Captions();
    using ordelin::platform::FaultOp;
    for (const auto& [op, error] : {std::pair{FaultOp::Rename, EIO}, std::pair{FaultOp::Write, ENOSPC}}) {
        // Every counted operation of the undo fails in its turn: the version kept first, then the save.
        int refused = 0;
        for (std::uint64_t n = 1;; ++n) {
            FBoxes->Clear();
            bool fired = false;
            {
                ordelin::platform::FaultScope fault(n, error, static_cast<unsigned>(op));
                w.mnuUndo->trigger();
                fired = ordelin::platform::FaultInjection::Fired();
            }
            const QStringList told = FBoxes->Texts();
            if (told.isEmpty() || told != QStringList{QString::fromUtf8(TaskMessages::CannotOpenFile)}) {
                // Saved: a version that could not be kept does not stop the undo, and a reload that
                // failed afterwards is told by the error box; the file holds the table undone.
                QCOMPARE(Database(), beforeDelete);
                if (!told.isEmpty()) QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
                FBoxes->Clear();
                w.mnuRedo->trigger();
                QVERIFY(FBoxes->Records().isEmpty());
                QCOMPARE(Database(), afterDelete);
            } else {
                ++refused;
                QCOMPARE(FBoxes->Texts(), QStringList{QString::fromUtf8(TaskMessages::CannotOpenFile)});
                QCOMPARE(Database(), afterDelete);
                QCOMPARE(Captions(), shown);
                QCOMPARE(ShownText(w.mnuUndo->text()), QStringLiteral("Отменить: удаление 1 задания"));
            }
            if (!fired) break;
        }
        QVERIFY(refused > 0);
    }
    w.mnuUndo->trigger();
    QCOMPARE(Database(), beforeDelete);
    QCOMPARE(Captions().size(), 2);
}

void TestHistory::anUndoOverAnOutsideChangeIsRefused_data() {
    QTest::addColumn<bool>("reopened");
    // Not read in: the save's own check of the file refuses the undo and shows what the file holds.
    QTest::newRow("changed since the window's last load") << false;
    // Read in: the step no longer meets the table it left, so history refuses before any save.
    QTest::newRow("read in by the window") << true;
}

void TestHistory::anUndoOverAnOutsideChangeIsRefused() {
    QFETCH(bool, reopened);
    TfrmMain& w = *FWindow;
    Add(QStringLiteral("P"), QStringLiteral("моё"));
    ChangeOutside("чужое");
    if (reopened) QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    const QStringList theirs = Database();
    QCOMPARE(theirs, QStringList{QStringLiteral("P|чужое|0")});
    FBoxes->Clear();
    w.mnuUndo->trigger();
    QCOMPARE(FBoxes->Texts(), QStringList{QString::fromUtf8(TaskMessages::ChangedOutside)});
    QCOMPARE(Database(), theirs);
    // The window shows what the file holds, and a second try is refused the same way.
    QCOMPARE(Captions().size(), 1);
    QVERIFY(Captions()[0].endsWith(QStringLiteral("чужое")));
    FBoxes->Clear();
    w.mnuUndo->trigger();
    QCOMPARE(FBoxes->Texts(), QStringList{QString::fromUtf8(TaskMessages::ChangedOutside)});
    QCOMPARE(Database(), theirs);
    // A change made after it is still undone, back to the other program's table.
    Add(QStringLiteral("P"), QStringLiteral("ещё"));
    FBoxes->Clear();
    w.mnuUndo->trigger();
    QVERIFY(FBoxes->Records().isEmpty());
    QCOMPARE(Database(), theirs);
}

void TestHistory::theRestoreDialogListsVersionsAndRestoresOne() {
    TfrmMain& w = *FWindow;
    Add(QStringLiteral("P"), QStringLiteral("один"));
    Add(QStringLiteral("P"), QStringLiteral("два"));
    const QStringList both = Database();
    Apply(4, {0, 1});
    QVERIFY(Database().isEmpty());

    // Newest first: the two tasks before the delete, the one before the second add, the new empty database.
    const std::string db = FSandbox->DatabaseFile().toStdString();
    std::vector<TVersionInfo> versions = TVersionStore(db).List();
    QCOMPARE(versions.size(), std::size_t(3));
    // The oldest is damaged on disk: shown, and not to be chosen.
    QFile oldest(Q(versions[2].Path));
    QVERIFY(oldest.open(QIODevice::ReadWrite));
    QByteArray bytes = oldest.readAll();
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
    oldest.seek(0);
    oldest.write(bytes);
    oldest.close();

    QStringList rows;
    bool damagedSelectable = true;
    TRestoreDialog::SetHook([&](TRestoreDialog& dialog) {
        for (int i = 0; i < dialog.lstVersions->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog.lstVersions->topLevelItem(i);
            rows.append(item->text(0) + QLatin1Char(' ') + item->text(1) + QLatin1Char(' ') + item->text(2));
        }
        damagedSelectable = dialog.lstVersions->topLevelItem(2)->flags() & Qt::ItemIsSelectable;
        dialog.lstVersions->setCurrentItem(dialog.lstVersions->topLevelItem(2));
        if (!dialog.Chosen().empty() || dialog.cmdRestore->isEnabled()) return std::string("damaged was chosen");
        dialog.lstVersions->setCurrentItem(dialog.lstVersions->topLevelItem(0));
        return dialog.cmdRestore->isEnabled() ? dialog.Chosen() : std::string();
    });
    FBoxes->Clear();
    w.mnuRestoreVersion->trigger();
    const auto text = [](const TVersionInfo& v, const QString& count) {
        return Q(v.Stamp.DateText()) + QLatin1Char(' ') + Q(v.Stamp.TimeText()) + QLatin1Char(' ') + count;
    };
    QCOMPARE(rows, (QStringList{text(versions[0], QStringLiteral("2")), text(versions[1], QStringLiteral("1")),
                                text(versions[2], QStringLiteral("повреждена"))}));
    QVERIFY(!damagedSelectable);
    QCOMPARE(Database(), both);
    QCOMPARE(Captions().size(), 2);
    QCOMPARE(FBoxes->Texts(),
             QStringList{Q(TaskMessages::Restored(versions[0].Stamp.DateText(), versions[0].Stamp.TimeText(), 2))});
    // The restore kept the empty database as a version, and is itself a step to undo.
    QCOMPARE(TVersionStore(db).List(false).size(), std::size_t(4));
    QVERIFY(ShownText(w.mnuUndo->text()).startsWith(QStringLiteral("Отменить: восстановление версии от ")));
    w.mnuUndo->trigger();
    QVERIFY(Database().isEmpty());

    // A cancelled dialog changes nothing.
    TRestoreDialog::SetHook([](TRestoreDialog&) { return std::string(); });
    w.mnuRestoreVersion->trigger();
    QVERIFY(Database().isEmpty());
}

void TestHistory::theEditMenuStandsAfterConnectionAndIsDrawnByTheMenuDrawing() {
    TfrmMain& w = *FWindow;
    const QList<QAction*> top = w.MainMenu1->actions();
    QCOMPARE(top.size(), 4);
    QCOMPARE(ShownText(top[0]->text()), QStringLiteral("Подключение"));
    QCOMPARE(top[1]->menu(), w.mnuEdit);
    QCOMPARE(ShownText(top[1]->text()), QStringLiteral("Правка"));
    QCOMPARE(ShownText(top[2]->text()), QStringLiteral("Стиль"));
    // Undo and redo first; "Найти…" follows them after a separator.
    const QList<QAction*> edit = w.mnuEdit->actions();
    QCOMPARE(edit.mid(0, 2), (QList<QAction*>{w.mnuUndo, w.mnuRedo}));
    QCOMPARE(edit.size(), 4);
    QVERIFY(edit[2]->isSeparator());
    QCOMPARE(edit[3], w.mnuFind);
    QCOMPARE(w.mnuUndo->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QCOMPARE(w.mnuRedo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    // "Подключение": the items of the layout keep their order, the restore and the sync sit before the separator.
    QCOMPARE(w.N1->actions(), (QList<QAction*>{w.mnuConnect, w.mnuExport, w.mnuImport, w.mnuRestoreVersion, w.mnuSync,
                                               w.N3, w.mnuExit}));
    QCOMPARE(ShownText(w.mnuRestoreVersion->text()), QStringLiteral("Восстановить версию…"));
    for (QAction* style : {w.OfficeXP1, w.XP1}) {
        style->trigger();
        QCOMPARE(w.mnuEdit->style(), w.XPMenu1->MenuStyle());
        QCOMPARE(w.mnuEdit->font().family(), w.XPMenu1->MenuFont().family());
    }
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
