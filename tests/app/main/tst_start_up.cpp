// Start-up: the creation handler's steps on a first start and on a database with programs, the
// program's two windows made and torn down in order, and Qt's own texts in Russian.
#include "app/about/TfrmAbout.h"
#include "app/main/FormReferences.h"
#include "app/main/ProgramStart.h"
#include "app/main/TQtTranslation.h"
#include "app/main/TfrmMain.h"
#include "platform/SettingsRegistry.h"
#include "TWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include <sys/stat.h>

#include <memory>

using ordelin::platform::TRegValue;
using ordelin::platform::TSettingsRegistry;

namespace {
// Keeps the order of the box, so a comparison with an expected list checks the sequence and any
// doubled name as well as the contents.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
    return items;
}

// Drops the date from each caption, so the expected lists hold on whatever day the test runs. The
// date takes 10 characters and ": " another 2, so "05.03.2024: task 1 of A" becomes "task 1 of A".
QStringList TextParts(const QTreeWidget* list) {
    QStringList parts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) parts.append(list->topLevelItem(i)->text(0).mid(12));
    return parts;
}

// One letter from U+0400 to U+04FF is enough, so a menu text that also carries a Latin shortcut
// still passes.
bool HasCyrillic(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
}
}  // namespace

class TestStartUp : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStart();
    void startOpensTheFirstProgram_data();
    void startOpensTheFirstProgram();
    void programWindowsAreMadeAndTornDownInOrder();
    void failedCreationHandlerStillMakesTheAboutWindow();
    void runShowsTheMainWindowUntilTheLoopEnds();
    void qtTextsAreRussian();
    void aStoredStyleIsNotWrittenAgain_data();
    void aStoredStyleIsNotWrittenAgain();

private:
    std::unique_ptr<TfrmMain> StartWindow();
    void AddTasks(const QList<QPair<QString, QString>>& tasks);
};

void TestStartUp::init() { QVERIFY(OpenSandbox()); }

void TestStartUp::cleanup() { CloseAll(); }

// Runs the creation handler through the guard but does not show the window, so a test sees the
// state that the handler alone leaves behind. The caller owns the window, and letting it go ends
// that start.
std::unique_ptr<TfrmMain> TestStartUp::StartWindow() {
    auto window = std::make_unique<TfrmMain>();
    window->RunGuarded(&TfrmMain::FormCreate);
    return window;
}

// Fills the database through a window of its own, in the order given.
void TestStartUp::AddTasks(const QList<QPair<QString, QString>>& tasks) {
    // This window is destroyed on return. What a later StartWindow shows must therefore have come
    // from storage and not from widgets still alive.
    const auto window = StartWindow();
    for (const auto& [program, text] : tasks) {
        window->txtTo->setEditText(program);
        window->txtText->setPlainText(text);
        window->cmdAdd->click();
    }
    // Leave a state the next start must not inherit.
    window->lstDo->setCurrentIndex(4);
    // The prompt of a start without programs and the confirmations of the adds are recorded too.
    // Without this, the caller could not check that its own start says nothing.
    FBoxes->Clear();
}

void TestStartUp::firstStart() {
    // Neither file may exist yet; otherwise finding them after the start would not prove that the
    // start made them.
    QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
    QVERIFY(!QFile::exists(FSandbox->RegistryFile()));
    const auto w = StartWindow();
    // One message, before the window is shown: there is no program to open.
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Введите название программы")});
    QCOMPARE(FBoxes->Records()[0].Icon, QMessageBox::NoIcon);
    QVERIFY(!w->isVisible());
    // The database and the style value now exist; the style is "Обычный".
    QVERIFY(QFile::exists(FSandbox->DatabaseFile()));
    // Reads the value through a registry object of the test's own instead of asking the window.
    // The stored 0 has to agree with XP1 being checked.
    TSettingsRegistry registry;
    QVERIFY(registry.OpenKey(ordelin::platform::kOrdelinSettingsKey, false));
    QCOMPARE(registry.ReadInteger(ordelin::platform::kOfficeXPStyleValue), 0);
    QVERIFY(w->XP1->isChecked());
    // Empty program boxes and task list, the status of the start, the first action, the first page.
    QCOMPARE(w->txtName->count(), 0);
    QCOMPARE(w->txtTo->count(), 0);
    QCOMPARE(w->txtName->currentText(), QString());
    QCOMPARE(w->txtTo->currentText(), QString());
    QCOMPARE(w->lstText->topLevelItemCount(), 0);
    QCOMPARE(w->lblStatus->text(), QStringLiteral("База успешно загружена"));
    QCOMPARE(w->lstDo->currentIndex(), 0);
    QCOMPARE(w->PagePanel1->currentWidget(), w->TabSheet1);
    QCOMPARE(w->ProgressBar1->value(), 0);
    // A start must not leave a file with the database's name plus ".unp" lying beside it.
    QVERIFY(!QFile::exists(FSandbox->DatabaseFile() + QStringLiteral(".unp")));
}

void TestStartUp::startOpensTheFirstProgram_data() {
    QTest::addColumn<QStringList>("programs");  // one task each, in this order
    QTest::addColumn<QStringList>("listed");    // the program lists after start
    QTest::addColumn<QStringList>("tasks");     // the task list after start
    // Tasks are numbered across all programs. Adding to A, B, A makes tasks 1 and 3 belong to A,
    // and A is listed once, at the place of its first task.
    QTest::newRow("A then B") << QStringList{"A", "B", "A"} << QStringList{"A", "B"}
                              << QStringList{"task 1 of A", "task 3 of A"};
    // This row and the next put the name second and first, to show that it is listed and opened
    // like any other.
    QTest::newRow("a program named _sux")
        << QStringList{"Альфа", "_sux"} << QStringList{"Альфа", "_sux"} << QStringList{"task 1 of Альфа"};
    QTest::newRow("_sux first") << QStringList{"_sux", "B"} << QStringList{"_sux", "B"}
                                << QStringList{"task 1 of _sux"};
}

void TestStartUp::startOpensTheFirstProgram() {
    QFETCH(QStringList, programs);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, tasks);
    QList<QPair<QString, QString>> added;
    for (int i = 0; i < programs.size(); ++i)
        added.append({programs[i], QStringLiteral("task %1 of %2").arg(i + 1).arg(programs[i])});
    AddTasks(added);

    const auto w = StartWindow();
    // With a program stored there is something to open, so the prompt seen on an empty database
    // must not come.
    QVERIFY(FBoxes->Records().isEmpty());
    QCOMPARE(Items(w->txtName), listed);
    QCOMPARE(Items(w->txtTo), listed);
    QCOMPARE(w->txtName->currentText(), listed.first());
    QCOMPARE(w->txtTo->currentText(), listed.first());
    QCOMPARE(TextParts(w->lstText), tasks);
    // For the row "A then B" this gives the name A and the number 2. The noun keeps one form, so
    // the rows with a single task expect "1 заданий".
    QCOMPARE(w->lblStatus->text(),
             QStringLiteral("Для программы \"%1\" %2 заданий").arg(listed.first()).arg(tasks.size()));
    // AddTasks left the box at entry 4; a new start has to begin at entry 0 again.
    QCOMPARE(w->lstDo->currentIndex(), 0);
    QCOMPARE(w->PagePanel1->currentWidget(), w->TabSheet1);
}

void TestStartUp::programWindowsAreMadeAndTornDownInOrder() {
    // A QPointer turns null when its object is destroyed, which lets the checks after the block
    // see that both windows are gone without touching freed memory.
    QPointer<TfrmMain> main;
    QPointer<TfrmAbout> about;
    {
        const TProgramWindows windows;
        main = &windows.Main();
        about = &windows.About();
        QCOMPARE(frmMain, main.data());
        QCOMPARE(frmAbout, about.data());
        // The creation handler ran whole before the About window was made; nothing is shown yet.
        QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Введите название программы")});
        QCOMPARE(main->lblStatus->text(), QStringLiteral("База успешно загружена"));
        QVERIFY(QFile::exists(FSandbox->DatabaseFile()));
        QCOMPARE(about->parentWidget(), main.data());
        QVERIFY(!main->isVisible());
        QVERIFY(!about->isVisible());
        // The About command shows the window made at start-up.
        bool shownModally = false;
        // Must be queued before the trigger below, which does not return while the modal window is
        // open. The timer fires inside that window's own event loop, notes which window is modal
        // and rejects it, and so lets the trigger return.
        QTimer::singleShot(0, [&] {
            shownModally = QApplication::activeModalWidget() == about.data();
            about->reject();
        });
        main->show();
        main->mnuAbout->trigger();
        QVERIFY(shownModally);
    }
    QVERIFY(main.isNull());
    QVERIFY(about.isNull());
    QCOMPARE(frmMain, nullptr);
    QCOMPARE(frmAbout, nullptr);
}

void TestStartUp::failedCreationHandlerStillMakesTheAboutWindow() {
    // A file where the settings folder belongs: the style cannot be written, so the creation handler
    // fails at its first step and the guard shows the error.
    const QString blocker = FSandbox->ConfigFolder() + QStringLiteral("/Morlenk Soft");
    // A file cannot be created where a folder of that name stands, so the folder goes first; if
    // there is none, this does nothing.
    QDir(blocker).removeRecursively();
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        const TProgramWindows windows;
        // The guard turns the failure into a single critical box, and construction goes on: both
        // windows and both references are there. The database step comes after the failed one,
        // hence no database file.
        QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Failed to set data for 'Office XP Style'.")});
        QCOMPARE(FBoxes->Records()[0].Icon, QMessageBox::Critical);
        QVERIFY(!QFile::exists(FSandbox->DatabaseFile()));
        QCOMPARE(frmMain, &windows.Main());
        QCOMPARE(frmAbout, &windows.About());
        QCOMPARE(windows.About().parentWidget(), &windows.Main());
    }
    // Succeeds only if the plain file is still in place, so it also shows that the start did not
    // replace it.
    QVERIFY(QFile::remove(blocker));
    QCOMPARE(frmMain, nullptr);
    QCOMPARE(frmAbout, nullptr);
}

void TestStartUp::runShowsTheMainWindowUntilTheLoopEnds() {
    QPointer<TfrmMain> seen;
    bool visibleInLoop = false;
    bool referencesSetInLoop = false;
    const int code = RunProgram([&](TfrmMain& window) {
        seen = &window;
        // The callback runs before the loop, so a zero timer carries the checks into it. Both
        // flags are taken before the exit call, since the windows are torn down once the loop
        // ends.
        QTimer::singleShot(0, [&] {
            visibleInLoop = seen && seen->isVisible();
            referencesSetInLoop = frmMain == seen.data() && frmAbout && frmAbout->parentWidget() == seen.data();
            QCoreApplication::exit(7);
        });
    });
    // 7 differs from the 0 and 1 that RunProgram returns when another copy holds the database, so
    // it can only be the loop's own exit code.
    QCOMPARE(code, 7);
    QVERIFY(visibleInLoop);
    QVERIFY(referencesSetInLoop);
    // Torn down once the loop ended.
    QVERIFY(seen.isNull());
    QCOMPARE(frmMain, nullptr);
    QCOMPARE(frmAbout, nullptr);
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Введите название программы")});
}

void TestStartUp::qtTextsAreRussian() {
    // Has to come before the menu is made, because the menu takes its texts at creation. The test
    // owns the translator and both removes and deletes it at the end.
    QTranslator* translator = TQtTranslation::Install(*QCoreApplication::instance());
    QVERIFY2(translator, "qtbase_ru is not installed (Debian package qt6-translations-l10n)");
    QLineEdit edit;
    // This menu is filled by Qt itself, so its texts come from Qt's translation and not from the
    // program. The caller owns the menu.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts.append(action->text());
    // With an empty list the loop below would check nothing and the test would still pass.
    QVERIFY(!texts.isEmpty());
    for (const QString& text : texts) QVERIFY2(HasCyrillic(text), qPrintable(text));
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

QTEST_MAIN(TestStartUp)
void TestStartUp::aStoredStyleIsNotWrittenAgain_data() {
    QTest::addColumn<int>("stored");  // -1: no value
    QTest::addColumn<bool>("officeXP");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<int>("after");
    QTest::newRow("Обычный stored") << 0 << false << false << 0;
    QTest::newRow("Office XP stored") << 1 << true << false << 1;
    QTest::newRow("another number: Office XP, stored as 1") << 7 << true << true << 1;
    QTest::newRow("no value: Обычный, stored") << -1 << false << true << 0;
}

void TestStartUp::aStoredStyleIsNotWrittenAgain() {
    QFETCH(int, stored);
    QFETCH(bool, officeXP);
    QFETCH(bool, rewritten);
    QFETCH(int, after);
    {
        TSettingsRegistry registry;
        QVERIFY(registry.OpenKey(ordelin::platform::kOrdelinSettingsKey, true));
        // A value beside the style's, so that the file exists in every row.
        registry.WriteInteger("Other", 5);
        if (stored >= 0) registry.WriteInteger(ordelin::platform::kOfficeXPStyleValue, stored);
    }
    const QByteArray file = QFile::encodeName(FSandbox->RegistryFile());
    struct stat before {};
    QCOMPARE(::stat(file.constData(), &before), 0);
    const auto w = StartWindow();
    QCOMPARE(w->OfficeXP1->isChecked(), officeXP);
    QCOMPARE(w->XP1->isChecked(), !officeXP);
    // Every save of the settings puts a new file in place; a start that writes nothing leaves the old one.
    struct stat now {};
    QCOMPARE(::stat(file.constData(), &now), 0);
    QCOMPARE(now.st_ino != before.st_ino, rewritten);
    TSettingsRegistry registry;
    QVERIFY(registry.OpenKey(ordelin::platform::kOrdelinSettingsKey, false));
    QCOMPARE(registry.ReadInteger(ordelin::platform::kOfficeXPStyleValue), after);
    QCOMPARE(registry.ReadInteger("Other"), 5);
}

#include "tst_start_up.moc"
