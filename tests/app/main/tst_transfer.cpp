// "Экспорт…" and "Импорт…" of the "Подключение" menu, driven through the real window against a real
// database in a folder of the test's own; the file dialog and the question are answered by the test.
#include "app/main/TfrmMain.h"
#include "app/main/TTransferDialogs.h"
#include "ShownText.h"
#include "TWindowTest.h"
#include "taskstore/TaskMessages.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Runs export and import from their menu items to the finished result, with static hooks standing
// in for the user. A test first installs its answers: Answer or AnswerMany for the file dialog, a
// program asker, and an answer hook for the question. Trigger then finds the item by its shown
// caption and runs it, and the outcome is read from the written file, the recorded boxes, the list
// and the bytes of the database. The hooks outlive a test, so cleanup removes them. The last test
// does without them and examines a QFileDialog of its own.
class TestTransfer : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theItemsStandBeforeExit();
    void exportWritesTheChosenFileType_data();
    void exportWritesTheChosenFileType();
    void importShowsWhatItWillDoAndAsks_data();
    void importShowsWhatItWillDoAndAsks();
    void importAsksForTheProgramAFileLacks_data();
    void importAsksForTheProgramAFileLacks();
    void severalFilesAndAFolderAreOneQuestionAndOneSave_data();
    void severalFilesAndAFolderAreOneQuestionAndOneSave();
    void anUnknownTypeAmongSeveralStopsAllAndNamesTheFile();
    void aCancelledDialogDoesNothing();
    void anUnknownFileTypeIsNamed();
    void fileDialogsSpeakRussianWithWholeColumns_data();
    void fileDialogsSpeakRussianWithWholeColumns();

private:
    QMenu* ConnectionMenu() const;
    void Trigger(const QString& caption);
    // The dialog's answer: this path (empty: cancelled) and this file type.
    void Answer(const QString& path, const QString& type = QString());
    // The dialog's answer for several files chosen at once.
    void AnswerMany(const QStringList& paths);
    // A file of the sandbox with these bytes; its path.
    QString Write(const QString& name, const QByteArray& bytes);
    QByteArray DatabaseBytes() const;

    QStringList FAsked;  // what each dialog was asked for: "save" or "open", then its file types
};

void TestTransfer::init() {
    QVERIFY(OpenSandbox());
    QVERIFY(StartWindow(TShown::Exposed));
    FBoxes->Clear();
    // One object serves all tests of the class, so entries of the previous test are still here.
    FAsked.clear();
}

void TestTransfer::cleanup() {
    // These hooks are static, and the lambdas in them refer to this object or to local variables
    // of the test that has just ended. Left in place, they would be called with those variables
    // gone.
    TTransferDialogs::SetChooser(nullptr);
    TTransferDialogs::SetProgramAsker(nullptr);
    TMessageBoxes::SetAnswerHook(nullptr);
    CloseAll();
}

// Null when the menu bar has no such menu; callers check for it. Captions are compared as
// ShownText gives them, not as the raw text of the action.
QMenu* TestTransfer::ConnectionMenu() const {
    for (QAction* top : FWindow->menuBar()->actions())
        if (ShownText(top->text()) == QStringLiteral("Подключение")) return top->menu();
    return nullptr;
}

// A failed check leaves this method alone: the test is marked as failed but continues after the
// call.
void TestTransfer::Trigger(const QString& caption) {
    QMenu* menu = ConnectionMenu();
    QVERIFY(menu);
    for (QAction* action : menu->actions())
        if (ShownText(action->text()) == caption) {
            // Runs the handler before returning, dialogs and question included, so the results can
            // be read straight afterwards. A disabled action would do nothing here.
            action->trigger();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no menu item ") + caption));
}

void TestTransfer::Answer(const QString& path, const QString& type) {
    // Path and type are captured by value because the lambda is called long after this method has
    // returned.
    TTransferDialogs::SetChooser([this, path, type](QWidget*, bool save, const QString& filter, QString* selected) {
        FAsked << (save ? QStringLiteral("save") : QStringLiteral("open")) << filter;
        // With no type given, the preselected file type stays as the caller set it.
        if (!type.isEmpty()) *selected = type;
        // An empty list is how the chooser reports a cancelled dialog.
        return path.isEmpty() ? QStringList() : QStringList{path};
    });
}

void TestTransfer::AnswerMany(const QStringList& paths) {
    TTransferDialogs::SetChooser([this, paths](QWidget*, bool save, const QString& filter, QString*) {
        FAsked << (save ? QStringLiteral("save") : QStringLiteral("open")) << filter;
        return paths;
    });
}

// Returns an empty string when the file cannot be opened or is written short. A name such as
// "vdir/a1.ics" needs its folder to exist already. The file is closed on return, so the import
// finds all its bytes.
QString TestTransfer::Write(const QString& name, const QByteArray& bytes) {
    QFile file(FSandbox->Folder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return file.fileName();
}

// Empty when the file cannot be opened, so a database absent before and after compares as equal.
QByteArray TestTransfer::DatabaseBytes() const {
    QFile db(FSandbox->DatabaseFile());
    return db.open(QIODevice::ReadOnly) ? db.readAll() : QByteArray();
}

void TestTransfer::theItemsStandBeforeExit() {
    QMenu* menu = ConnectionMenu();
    QVERIFY(menu);
    QStringList captions;
    // Separators become "-" so that their place can be checked along with the captions.
    for (QAction* action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : ShownText(action->text()));
    QCOMPARE(captions.first(), QStringLiteral("Подключиться"));
    QCOMPARE(captions.mid(captions.size() - 2), (QStringList{QStringLiteral("-"), QStringLiteral("Выход")}));
    QVERIFY(captions.contains(QStringLiteral("Экспорт…")));
    QVERIFY(captions.indexOf(QStringLiteral("Импорт…")) == captions.indexOf(QStringLiteral("Экспорт…")) + 1);
}

void TestTransfer::exportWritesTheChosenFileType_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");
    // Just the beginning of the file, because what follows may contain the date of the run.
    QTest::addColumn<QByteArray>("start");
    // The extension typed by the user wins over the file type picked in the dialog.
    QTest::newRow("extension decides") << "задачи.ics"
                                       << "CSV (*.csv)"
                                       << "задачи.ics" << QByteArray("BEGIN:VCALENDAR\r\n");
    QTest::newRow("type decides and adds its extension") << "задачи"
                                                         << "JSON (*.json)"
                                                         << "задачи.json" << QByteArray("[\n  {\"slot\": 0,");
    QTest::newRow("todo.txt") << "задачи"
                              << "todo.txt (*.txt)"
                              << "задачи.txt" << QByteArray("20");
    // An extension in capitals is recognised and kept, and no second one is added. The file starts
    // with the UTF-8 byte order mark. The escape \xBF ends at the "p"; before a letter from a to f
    // it would run on into the text.
    QTest::newRow("csv") << "задачи.CSV"
                         << ""
                         << "задачи.CSV" << QByteArray("\xEF\xBB\xBFprogram,status,date,text\r\n");
    // Both CSV types share one extension, so here the picked type decides the separator although
    // the name already ends in .csv.
    QTest::newRow("csv for a Russian spreadsheet")
        << "задачи.csv"
        << "CSV, разделитель \"точка с запятой\" (*.csv)"
        << "задачи.csv" << QByteArray("\xEF\xBB\xBFprogram;status;date;text\r\nСклад;active;");
    QTest::newRow("semicolon type adds its extension")
        << "задачи"
        << "CSV, разделитель \"точка с запятой\" (*.csv)"
        << "задачи.csv" << QByteArray("\xEF\xBB\xBFprogram;status;date;text\r\n");
}

void TestTransfer::exportWritesTheChosenFileType() {
    QFETCH(QString, chosen);
    QFETCH(QString, type);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    Add(QStringLiteral("Склад"), QStringLiteral("Заказать картриджи"));
    FBoxes->Clear();
    Answer(FSandbox->Folder() + QLatin1Char('/') + chosen, type);
    Trigger(QStringLiteral("Экспорт…"));
    QCOMPARE(FAsked.value(0), QStringLiteral("save"));
    // The argument is false for saving and true for opening; the last test passes it accordingly.
    QCOMPARE(FAsked.value(1), TTransferDialogs::Filter(false));
    QFile file(FSandbox->Folder() + QLatin1Char('/') + written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().startsWith(start), qPrintable(written));
    // The message names the file as written, with an extension the user did not type.
    QCOMPARE(FBoxes->Texts(), QStringList{QStringLiteral("Заданий записано: 1, файл \"") + FSandbox->Folder() +
                                          QLatin1Char('/') + written + QLatin1Char('"')});
}

void TestTransfer::importShowsWhatItWillDoAndAsks_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes adds") << true;
    QTest::newRow("no changes nothing") << false;
}

void TestTransfer::importShowsWhatItWillDoAndAsks() {
    QFETCH(bool, yes);
    Add(QStringLiteral("Склад"), QStringLiteral("есть"));
    // The task added above carries today's date, so the first line of the file must have it too in
    // order to count as the same task.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QFile in(FSandbox->Folder() + QStringLiteral("/входящие.txt"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    // One line for each outcome. The first repeats the stored task and is skipped. The second is
    // new, and with ordelin:esc its \n becomes a line break. The third holds a character that code
    // page 1251 lacks and cannot be added.
    in.write(
        (today + QStringLiteral(" есть +Склад\n(A) 2024-03-01 новое\\nдве строки +Склад ordelin:esc\nсмайл 😀 +Склад\n"))
            .toUtf8());
    // Closing writes out the buffer; the import opens the file by its path.
    in.close();
    const QByteArray before = [&] {
        QFile db(FSandbox->DatabaseFile());
        return db.open(QIODevice::ReadOnly) ? db.readAll() : QByteArray();
    }();
    FBoxes->Clear();
    QStringList questions;
    TMessageBoxes::SetAnswerHook([&](const TMessageRecord& record) {
        questions << record.Text;
        return yes;
    });
    Answer(in.fileName());
    Trigger(QStringLiteral("Импорт…"));
    QCOMPARE(FAsked.value(0), QStringLiteral("open"));
    QCOMPARE(questions.size(), 1);
    // The preview shows just the first line of a task, with "…" for the rest, and gives the line
    // number and the reason for each one left out.
    QCOMPARE(questions[0], QStringLiteral("Будет добавлено заданий: 1\n  Склад: новое…\n"
                                          "Пропущено (уже есть в базе данных): 1\n"
                                          "  Строка 1 (\"есть\"): такое задание уже есть в базе данных, пропущено\n"
                                          "Нельзя добавить: 1\n"
                                          "  Строка 3 (\"смайл 😀\"): символ \"😀\" не входит в кодовую страницу 1251\n"
                                          "Добавить задания в базу данных?"));
    QCOMPARE(FBoxes->Records().first().Icon, QMessageBox::Question);
    QTreeWidget* list = FWindow->lstText;
    QFile db(FSandbox->DatabaseFile());
    QVERIFY(db.open(QIODevice::ReadOnly));
    if (yes) {
        QCOMPARE(FBoxes->Texts().last(), QStringLiteral("Добавлено заданий: 1, пропущено: 1, не добавлено: 1"));
        // The stored task and the one new one; the skipped and the refused line have added
        // nothing.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("01.03.2024: новое\r\nдве строки"));
    } else {
        // The question is the sole box: after a no there is no summary.
        QCOMPARE(FBoxes->Records().size(), 1);
        QCOMPARE(db.readAll(), before);
        QCOMPARE(list->topLevelItemCount(), 1);
    }
}

void TestTransfer::importAsksForTheProgramAFileLacks_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("answered with the offered name") << true;
    QTest::newRow("cancelled") << false;
}

// A task without a program would be hidden from every list and overwritten by the next add.
void TestTransfer::importAsksForTheProgramAFileLacks() {
    QFETCH(bool, answered);
    QFile in(FSandbox->Folder() + QStringLiteral("/покупки.txt"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    // The first line names no program, the second belongs to "Дом".
    in.write(QStringLiteral("купить хлеб\nпозвонить +Дом\n").toUtf8());
    in.close();
    QStringList offered;
    TTransferDialogs::SetProgramAsker([&](QWidget*, const QString& name) -> std::optional<QString> {
        offered << name;
        // An empty optional is the cancelled question for the program, which is different from an
        // empty name.
        return answered ? std::optional<QString>(name) : std::nullopt;
    });
    QStringList questions;
    TMessageBoxes::SetAnswerHook([&](const TMessageRecord& record) {
        questions << record.Text;
        return true;
    });
    Answer(in.fileName());
    Trigger(QStringLiteral("Импорт…"));
    // Asked once, offering the file name without its extension.
    QCOMPARE(offered, QStringList{QStringLiteral("покупки")});
    QCOMPARE(questions.size(), 1);
    if (answered) {
        QVERIFY(questions[0].startsWith(QStringLiteral("Будет добавлено заданий: 2\n  покупки: купить хлеб\n")));
        QCOMPARE(FBoxes->Texts().last(), QStringLiteral("Добавлено заданий: 2, пропущено: 0, не добавлено: 0"));
        FWindow->txtName->setCurrentText(QStringLiteral("покупки"));
        FWindow->RunGuarded(&TfrmMain::cmdConnectClick);
        // Just "купить хлеб" went to the name given; "позвонить" kept its own program.
        QCOMPARE(FWindow->lstText->topLevelItemCount(), 1);
    } else {
        // Cancelling the name does not stop the import: the task without a program is counted as
        // not added, and the one for "Дом" still comes in.
        QVERIFY(questions[0].contains(QString::fromUtf8(TaskMessages::ImportNoProgram)));
        QCOMPARE(FBoxes->Texts().last(), QStringLiteral("Добавлено заданий: 1, пропущено: 0, не добавлено: 1"));
    }
}

void TestTransfer::severalFilesAndAFolderAreOneQuestionAndOneSave_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes adds all with one save") << true;
    QTest::newRow("no changes nothing") << false;
}

// Each file is planned against the table as the files before it leave it: a task two files hold comes in
// once, and no two files take one free slot. A folder reads as a calendar tool's folder, as the tool reads it.
void TestTransfer::severalFilesAndAFolderAreOneQuestionAndOneSave() {
    QFETCH(bool, yes);
    Add(QStringLiteral("Склад"), QStringLiteral("есть"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The first line repeats the stored task, the second is new.
    const QString txt = Write(QStringLiteral("первый.txt"),
                              (today + QStringLiteral(" есть +Склад\n2024-03-01 из первого +Склад\n")).toUtf8());
    // The last row repeats a task of the first file. The database does not hold it yet, so it can
    // be skipped only if the files are planned one upon the other.
    const QString csv = Write(QStringLiteral("второй.csv"), QStringLiteral("program,status,date,text\r\n"
                                                                           "Склад,active,2024-03-01,из второго\r\n"
                                                                           "Склад,active,2024-03-01,из первого\r\n")
                                                                .toUtf8());
    QVERIFY(QDir(FSandbox->Folder()).mkdir(QStringLiteral("vdir")));
    // One task in a file of its own. Its due date has no place in the database, and the question
    // says so.
    QVERIFY(!Write(QStringLiteral("vdir/a1.ics"),
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:a1@test\r\n"
                   "CREATED:20240301T120000\r\nSUMMARY:из папки\r\nCATEGORIES:Дом\r\nDUE:20240310\r\n"
                   "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
                 .isEmpty());
    QVERIFY(!txt.isEmpty() && !csv.isEmpty());
    // Taken after the add, so it is the state that both a no and the undo have to end in.
    const QByteArray before = DatabaseBytes();
    FBoxes->Clear();
    QStringList questions;
    TMessageBoxes::SetAnswerHook([&](const TMessageRecord& record) {
        questions << record.Text;
        return yes;
    });
    AnswerMany({txt, csv, FSandbox->Folder() + QStringLiteral("/vdir")});
    Trigger(QStringLiteral("Импорт…"));
    QCOMPARE(questions.size(), 1);
    // The line numbers count the header row of the CSV file, hence 3 for its second task. The
    // totals add up over the files: 1 + 1 + 1 to add, 1 + 1 + 0 skipped.
    QCOMPARE(questions[0],
             QStringLiteral("Файл \"первый.txt\":\n"
                            "  Будет добавлено заданий: 1\n    Склад: из первого\n"
                            "  Пропущено (уже есть в базе данных): 1\n"
                            "    Строка 1 (\"есть\"): такое задание уже есть в базе данных, пропущено\n"
                            "Файл \"второй.csv\":\n"
                            "  Будет добавлено заданий: 1\n    Склад: из второго\n"
                            "  Пропущено (уже есть в базе данных): 1\n"
                            "    Строка 3 (\"из первого\"): такое задание уже есть в базе данных, пропущено\n"
                            "Файл \"vdir\":\n"
                            "  Будет добавлено заданий: 1\n    Дом: из папки\n"
                            "  Не переносится: срок у 1 задания\n"
                            "Всего из файлов: будет добавлено заданий: 3, пропущено: 2, нельзя добавить: 0\n"
                            "Добавить задания в базу данных?"));
    if (!yes) {
        QCOMPARE(FBoxes->Records().size(), 1);
        QCOMPARE(DatabaseBytes(), before);
        return;
    }
    QCOMPARE(FBoxes->Texts().last(), QStringLiteral("Добавлено заданий: 3, пропущено: 2, не добавлено: 0"));
    // The database now holds four tasks, but the list shows the program "Склад": its old one and
    // those from the first two files. The task from the folder belongs to "Дом".
    QCOMPARE(FWindow->lstText->topLevelItemCount(), 3);
    // One save, so one step takes all three files back.
    QVERIFY(FWindow->mnuUndo->isEnabled());
    FWindow->mnuUndo->trigger();
    // Undo brings back the very same bytes, not just the same tasks.
    QCOMPARE(DatabaseBytes(), before);
    QCOMPARE(FWindow->lstText->topLevelItemCount(), 1);
}

void TestTransfer::anUnknownTypeAmongSeveralStopsAllAndNamesTheFile() {
    const QString txt = Write(QStringLiteral("задачи.txt"), "2024-03-01 новое +Склад\n");
    const QString xml = Write(QStringLiteral("задачи.xml"), "<tasks/>");
    const QByteArray before = DatabaseBytes();
    // The readable file comes first on purpose: its task must not be added before the second file
    // is found to be of no known type.
    AnswerMany({txt, xml});
    Trigger(QStringLiteral("Импорт…"));
    QCOMPARE(FBoxes->Texts(),
             QStringList{QStringLiteral("задачи.xml: ") + QString::fromUtf8(TaskMessages::UnknownFileType)});
    QCOMPARE(DatabaseBytes(), before);
}

void TestTransfer::aCancelledDialogDoesNothing() {
    // The same answer serves both dialogs, since the chooser stays installed until cleanup.
    Answer(QString());
    Trigger(QStringLiteral("Экспорт…"));
    Trigger(QStringLiteral("Импорт…"));
    // Each dialog adds two entries, so four show that both were really opened.
    QCOMPARE(FAsked.size(), 4);
    QVERIFY(FBoxes->Records().isEmpty());
}

void TestTransfer::anUnknownFileTypeIsNamed() {
    // No such file is ever written: the extension alone is enough for the refusal. With one file
    // chosen, the message has no file name in front.
    Answer(FSandbox->Folder() + QStringLiteral("/задачи.xml"));
    Trigger(QStringLiteral("Импорт…"));
    QCOMPARE(FBoxes->Texts(),
             QStringList{QStringLiteral("Неизвестный тип файла: выберите файл .csv, .json, .txt (todo.txt) или .ics")});
}

void TestTransfer::fileDialogsSpeakRussianWithWholeColumns_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("export") << true;
    QTest::newRow("import") << false;
}

void TestTransfer::fileDialogsSpeakRussianWithWholeColumns() {
    QFETCH(bool, save);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Задания")));
    QFile file(folder.filePath(QStringLiteral("задания.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 3 * 1024 bytes, so that the size column has to read "3,0 КБ".
    file.write(QByteArray(3 * 1024, 'x'));
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("Экспорт заданий"), folder.path(), TTransferDialogs::Filter(!save));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    TTransferDialogs::Russify(&dialog);
    dialog.resize(560, 360);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The name Qt gives the detail list in the dialog it draws itself; a dialog of the platform
    // has no such child.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(list != nullptr);
    QAbstractItemModel* model = list->model();
    const QModelIndex root = list->rootIndex();
    // The file system model reads the folder in the background, so its two entries arrive some
    // time after the dialog is shown.
    QTRY_COMPARE(model->rowCount(root), 2);

    QStringList titles;
    for (int c = 0; c < 4; ++c) titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Имя", "Размер", "Тип", "Изменён"}));
    for (int row = 0; row < 2; ++row) {
        const QString name = model->index(row, 0, root).data().toString();
        const QString size = model->index(row, 1, root).data().toString();
        const QString type = model->index(row, 2, root).data().toString();
        // The order of the rows is not assumed; the name decides what the other cells must hold.
        if (name == QStringLiteral("Задания")) {
            QCOMPARE(type, QStringLiteral("Папка"));
        } else {
            QCOMPARE(name, QStringLiteral("задания.csv"));
            QCOMPARE(size, QStringLiteral("3,0 КБ"));
        }
        const QDateTime changed = QFileInfo(folder.filePath(name)).lastModified();
        QCOMPARE(model->index(row, 3, root).data().toString(), changed.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        // Looks for words of Qt's own English texts that may have been left in place.
        for (const QString& text : {size, type})
            QVERIFY2(!text.contains(QStringLiteral("KiB")) && !text.contains(QStringLiteral("Folder")),
                     qPrintable(text));
    }
    // Every column holds its title and its widest entry whole.
    QHeaderView* header = list->header();
    for (int c = 1; c < 4; ++c) {
        // The title is the lower limit, and the cells can only raise it. Column 0 is left out: the
        // names may be cut short.
        int widest = header->fontMetrics().horizontalAdvance(titles[c]);
        for (int row = 0; row < 2; ++row)
            widest = qMax(widest, list->fontMetrics().horizontalAdvance(model->index(row, c, root).data().toString()));
        QVERIFY2(
            header->sectionSize(c) >= widest,
            qPrintable(QStringLiteral("column %1: %2 for %3").arg(titles[c]).arg(header->sectionSize(c)).arg(widest)));
    }
    // The last column ends exactly at the right edge of the viewport, so the columns leave no gap
    // and need no sideways scrolling.
    QCOMPARE(header->sectionPosition(3) + header->sectionSize(3), list->viewport()->width());
    dialog.reject();
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
