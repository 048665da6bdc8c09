// The open window follows the file: another process (the built ordelin tool) saves the database while
// the window is idle, and within two seconds the window lists it with the ticks and the selection kept,
// without writing anything itself; an edit in progress holds the reload back until it ends.
#include "TWindowTest.h"
#include "app/main/TfrmMain.h"
#include "archive/TZLBArchive.h"
#include "taskstore/TTaskDatabase.h"
#include "taskstore/TaskFields.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Every file under the folder with its bytes' hash: what a reload must leave as it found it.
QStringList FolderState(const QString& folder) {
    QStringList state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        state << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    state.sort();
    return state;
}

}  // namespace

class TestLiveReload : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anotherProgramsAddShowsWithTicksAndSelectionKept();
    void anEditInProgressHoldsTheReloadBack();
    void theScrollPositionIsKept();
    void aConflictCopyBesideIsMergedWithOneSave();

private:
    QStringList Captions() const;
    // ordelin add P text, run in the sandbox as its own process; true when it said it added.
    bool ToolAdds(const QString& text) const;
};

void TestLiveReload::init() {
    QVERIFY(OpenSandbox());
    QVERIFY(StartWindow(TShown::Active));
    Add(QStringLiteral("P"), QStringLiteral("один"));
    Add(QStringLiteral("P"), QStringLiteral("два"));
    FWindow->PagePanel1->setCurrentWidget(FWindow->TabSheet2);
    FBoxes->Clear();
}

void TestLiveReload::cleanup() { CloseAll(); }

QStringList TestLiveReload::Captions() const {
    QStringList captions;
    for (int i = 0; i < FWindow->lstText->topLevelItemCount(); ++i)
        captions.append(FWindow->lstText->topLevelItem(i)->text(0));
    return captions;
}

bool TestLiveReload::ToolAdds(const QString& text) const {
    QProcess tool;
    tool.setWorkingDirectory(FSandbox->Folder());
    tool.start(QStringLiteral(ORDELIN_TOOL), {QStringLiteral("add"), QStringLiteral("P"), text});
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

void TestLiveReload::anotherProgramsAddShowsWithTicksAndSelectionKept() {
    QTreeWidget* list = FWindow->lstText;
    QCOMPARE(list->topLevelItemCount(), 2);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->setCurrentItem(list->topLevelItem(1));
    const QString selected = list->topLevelItem(1)->text(0);

    QVERIFY(ToolAdds(QStringLiteral("из терминала")));
    const QStringList written = FolderState(FSandbox->Folder());
    QTRY_VERIFY_WITH_TIMEOUT(Captions().size() == 3, 2000);
    QVERIFY(Captions()[2].endsWith(QStringLiteral("из терминала")));
    QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Checked);
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    QCOMPARE(list->topLevelItem(2)->checkState(0), Qt::Unchecked);
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(0), selected);
    QVERIFY(list->currentItem()->isSelected());
    QCOMPARE(FWindow->PagePanel1->currentWidget(), FWindow->TabSheet2);
    QVERIFY(FBoxes->Records().isEmpty());
    // The reload wrote nothing: neither the file nor a version; nor does it later.
    QTest::qWait(600);
    QCOMPARE(FolderState(FSandbox->Folder()), written);

    // The window's own change after it is its own: saved once, and no reload follows.
    FWindow->lstDo->setCurrentIndex(2);
    QTest::mouseClick(FWindow->cmdDelete, Qt::LeftButton);
    QCOMPARE(FBoxes->Texts().size(), 1);
    const QStringList own = FolderState(FSandbox->Folder());
    QVERIFY(own != written);
    QTest::qWait(600);
    QCOMPARE(FolderState(FSandbox->Folder()), own);
}

void TestLiveReload::anEditInProgressHoldsTheReloadBack() {
    QTreeWidget* list = FWindow->lstText;
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("typed but not ended"));

    QVERIFY(ToolAdds(QStringLiteral("пока правят")));
    QTest::qWait(1200);
    QCOMPARE(Captions().size(), 2);
    QVERIFY(list->viewport()->findChild<QLineEdit*>() == editor);
    QCOMPARE(editor->text(), QStringLiteral("typed but not ended"));

    // The edit is cancelled: the reload follows.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(Captions().size() == 3, 2000);
    QVERIFY(Captions()[2].endsWith(QStringLiteral("пока правят")));
}

void TestLiveReload::theScrollPositionIsKept() {
    // Enough tasks to scroll, saved by a writer of its own as another copy of the program would.
    {
        TZLBArchive archive;
        TTaskDatabase other(FSandbox->DatabaseFile().toStdString(), archive);
        auto table = std::make_unique<TTaskSlots>();
        QVERIFY(other.Load(*table).Ok());
        for (int i = 0; i < 80; ++i) {
            TTaskRecord& slot = (*table)[table->FirstFree()];
            StoreProgramName(slot, "P");
            StoreText(slot, "задание " + std::to_string(i));
            slot.Status = tsActive;
            slot.Date = 45352;
        }
        QVERIFY(other.Save(*table).Ok());
    }
    QTRY_VERIFY_WITH_TIMEOUT(Captions().size() == 82, 2000);
    QScrollBar* bar = FWindow->lstText->verticalScrollBar();
    QVERIFY(bar->maximum() > 10);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();

    QVERIFY(ToolAdds(QStringLiteral("ещё одно")));
    QTRY_VERIFY_WITH_TIMEOUT(Captions().size() == 83, 2000);
    QCOMPARE(bar->value(), scrolled);
}

void TestLiveReload::aConflictCopyBesideIsMergedWithOneSave() {
    QTreeWidget* list = FWindow->lstText;
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list->setCurrentItem(list->topLevelItem(0));
    const QString selected = list->topLevelItem(0)->text(0);
    const QDir versions(FSandbox->Folder() + QStringLiteral("/Ordelin.versions"));
    const auto keptVersions = [&] { return versions.entryList({QStringLiteral("2*.dat")}, QDir::Files).size(); };
    const int keptBefore = keptVersions();

    // The other computer's file: this one's with a task added there, under the name Syncthing gives it.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString otherFile = other.filePath(QStringLiteral("Ordelin.dat"));
    QVERIFY(QFile::copy(FSandbox->DatabaseFile(), otherFile));
    {
        TZLBArchive archive;
        TTaskDatabase database(otherFile.toStdString(), archive);
        auto table = std::make_unique<TTaskSlots>();
        QVERIFY(database.Load(*table).Ok());
        TTaskRecord& slot = (*table)[table->FirstFree()];
        StoreProgramName(slot, "P");
        StoreText(slot, "с другого");
        slot.Status = tsActive;
        slot.Date = 45352;
        QVERIFY(database.Save(*table).Ok());
    }
    const QString copyName = QStringLiteral("Ordelin.sync-conflict-20270102-021341-LMQ4TQD.dat");
    const QByteArray before = [&] {
        QFile file(FSandbox->DatabaseFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(QFile::copy(otherFile, FSandbox->Folder() + QLatin1Char('/') + copyName));

    QTRY_VERIFY_WITH_TIMEOUT(Captions().size() == 3, 2000);
    QVERIFY(Captions()[2].endsWith(QStringLiteral("с другого")));
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Checked);
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(0), selected);
    QVERIFY(!FBoxes->Texts().filter(QStringLiteral("с другого компьютера")).isEmpty());
    // The copy is kept among the versions, not merged again; the merge's save is the one write: a version
    // of the file it replaced, and the database holding the three tasks.
    QVERIFY(!QFile::exists(FSandbox->Folder() + QLatin1Char('/') + copyName));
    QVERIFY(versions.exists(QStringLiteral("merged ") + copyName));
    QCOMPARE(keptVersions(), keptBefore + 1);
    const QStringList merged = FolderState(FSandbox->Folder());
    QTest::qWait(600);
    QCOMPARE(FolderState(FSandbox->Folder()), merged);
    QFile database(FSandbox->DatabaseFile());
    QVERIFY(database.open(QIODevice::ReadOnly));
    QVERIFY(database.readAll() != before);
}

QTEST_MAIN(TestLiveReload)
#include "tst_live_reload.moc"
