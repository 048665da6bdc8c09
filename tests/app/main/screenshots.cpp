// Takes the screenshots of docs/screenshots: the main window with a few tasks, on its pages, in each
// style, and with a menu open; the Alt-key letters underlined, the tooltip of a long task and the find
// dialog. Run it under a virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24" ordelin_screenshots <folder>
#include "app/main/TQtTranslation.h"
#include "app/main/TMessageBox.h"
#include "app/main/TRestoreDialog.h"
#include "taskstore/TaskMessages.h"
#ifdef ORDELIN_WITH_SYNC
#include "app/main/TSyncDialog.h"
#endif
#include "app/main/TTransferDialogs.h"
#include "app/main/TfrmMain.h"
#include "TMessageRecorder.h"
#include "TestSandbox.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TVersionStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <cstdio>

namespace {
// Five rounds of at least 40 ms each, so 200 ms or more, in which queued layout and paint events
// run and the display catches up before a grab.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(40);
    }
}

// Grabs the screen rather than the widget, so that menus and tooltips, which are windows of their
// own, appear in the picture. The extra rectangle widens the area for those that hang over the
// edge: a frame of 600x400 at 0,0 and a menu of 200x450 at 100,50 give 600x500. An empty extra
// leaves the frame as it is.
bool Save(const QWidget& window, const QString& folder, const QString& name, const QRect& extra = {}) {
    Settle();
    const QRect area = window.frameGeometry().united(extra);
    const QPixmap shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = folder + QLatin1Char('/') + name;
    const bool saved = shot.save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

void AddTask(TfrmMain& w, const char* program, const char* text) {
    w.txtTo->setEditText(QString::fromUtf8(program));
    w.txtText->setPlainText(QString::fromUtf8(text));
    w.cmdAdd->click();
}

// The cmdDelete button applies whatever action lstDo holds to the checked rows. The action is an
// index in that box: 0 active, 1 important, 2 done, 3 cancelled, 4 delete. The row counts in the
// list as it stands at the moment.
void Mark(TfrmMain& w, int row, int action) {
    w.lstText->topLevelItem(row)->setCheckState(0, Qt::Checked);
    w.lstDo->setCurrentIndex(action);
    w.cmdDelete->click();
}
}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TQtTranslation::Install(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Sandbox and recorder are made before the window, so FormCreate already finds the empty
    // folder and has its boxes answered. Being declared earlier, they are also destroyed after it.
    TestSandbox sandbox;
    TMessageRecorder boxes;

    TfrmMain w;
    w.RunGuarded(&TfrmMain::FormCreate);
    AddTask(w, "Сайт", "Обновить страницу загрузки");
    AddTask(w, "Ordelin", "Нарисовать значки для списка");
    AddTask(w, "Ordelin", "Проверить сохранение базы");
    AddTask(w, "Ordelin", "Написать справку");
    AddTask(w, "Ordelin", "Собрать пакет для Debian");
    Mark(w, 1, 2);  // done
    Mark(w, 2, 1);  // important
    Mark(w, 3, 3);  // cancelled
    AddTask(w, "Ordelin",
            "Длинное задание: проверить, что всё окно работает без мыши, с клавиатуры,\n"
            "и что программа чтения с экрана читает каждое поле и каждую строку списка");
    // Puts the fields in a plain state for the page pictures: first action, first row current, no
    // text left over on the add page.
    w.lstDo->setCurrentIndex(0);
    w.lstText->setCurrentItem(w.lstText->topLevelItem(0));
    w.txtText->clear();
    w.show();
    // Without a window on the screen there is nothing to grab, so the run ends here.
    if (!QTest::qWaitForWindowExposed(&w)) return 1;

    // Gathers the results with &=, so one failed picture does not stop the later ones but still
    // makes the exit code 1.
    bool ok = true;
    // Two styles by three pages give six files, from main-normal-connect.png to
    // main-officexp-add.png.
    for (const bool officeXP : {false, true}) {
        (officeXP ? w.OfficeXP1 : w.XP1)->trigger();
        const QString style = officeXP ? QStringLiteral("officexp") : QStringLiteral("normal");
        w.PagePanel1->setCurrentWidget(w.TabSheet1);
        ok &= Save(w, folder, QStringLiteral("main-%1-connect.png").arg(style));
        w.PagePanel1->setCurrentWidget(w.TabSheet2);
        ok &= Save(w, folder, QStringLiteral("main-%1-tasks.png").arg(style));
        w.PagePanel1->setCurrentWidget(w.TabSheet3);
        ok &= Save(w, folder, QStringLiteral("main-%1-add.png").arg(style));
    }
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    // The letters of the Alt keys, underlined as the style shows them while Alt is held.
    w.XP1->trigger();
    for (QWidget* page : {w.TabSheet1, w.TabSheet2, w.TabSheet3}) {
        w.PagePanel1->setCurrentWidget(page);
        // Only pressed here and released after Save, since the underlines must still be there when
        // the screen is grabbed.
        QTest::keyPress(&w, Qt::Key_Alt);
        ok &= Save(w, folder,
                   QStringLiteral("keys-%1.png")
                       .arg(page == w.TabSheet1   ? "connect"
                            : page == w.TabSheet2 ? "tasks"
                                                  : "add"));
        QTest::keyRelease(&w, Qt::Key_Alt);
        // Pressing and releasing Alt alone can open a menu, which would cover the next page's
        // picture.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    // The whole text of a long task over its line.
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    // Relies on the long task, added last, being the last row.
    QTreeWidgetItem* longTask = w.lstText->topLevelItem(w.lstText->topLevelItemCount() - 1);
    // The rectangle is in the viewport's coordinates, so the viewport, not the list, maps it to
    // the screen.
    const QRect line = w.lstText->visualItemRect(longTask);
    const QPoint at = w.lstText->viewport()->mapToGlobal(line.center());
    // Shown by a direct call, as no mouse pointer rests on the row.
    QToolTip::showText(at, longTask->toolTip(0), w.lstText->viewport());
    Settle();
    // Qt's tooltip label is a private class, so it is looked up by class name among the top-level
    // widgets. If none is visible, tip stays empty and the run counts as failed, though the
    // picture is still taken.
    QRect tip;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) tip = top->frameGeometry();
    ok &= !tip.isEmpty();
    ok &= Save(w, folder, QStringLiteral("tooltip-long-task.png"), tip);
    QToolTip::hideText();
    for (QMenu* menu : {w.N1, w.mnuEdit, w.N2, w.N5}) {
        const QRect title = w.MainMenu1->actionGeometry(menu->menuAction());
        // popup returns at once, where exec would wait for the menu to close and the grab would
        // never be reached. The title's bottom left corner is where the menu bar itself would drop
        // it.
        menu->popup(w.MainMenu1->mapToGlobal(title.bottomLeft()));
        Settle();
        ok &= Save(w, folder,
                   QStringLiteral("menu-%1.png")
                       .arg(menu == w.N1        ? "connect"
                            : menu == w.mnuEdit ? "edit"
                            : menu == w.N2      ? "style"
                                                : "help"),
                   menu->frameGeometry());
        menu->hide();
    }

    // The "Правка" menu after a delete of three tasks, and the restore dialog, in each style.
    AddTask(w, "Сайт", "Проверить ссылки");
    AddTask(w, "Сайт", "Сжать картинки");
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    // Checks the three tasks of "Сайт": the one from the start and the two just added.
    for (int row = 0; row < w.lstText->topLevelItemCount(); ++row)
        w.lstText->topLevelItem(row)->setCheckState(0, Qt::Checked);
    w.lstDo->setCurrentIndex(4);
    w.cmdDelete->click();
    w.lstDo->setCurrentIndex(0);
    // Goes back to a program that still has tasks, as those of "Сайт" have just been deleted.
    w.txtName->setEditText(QStringLiteral("Ordelin"));
    w.cmdConnect->click();
    // Read once, after the changes above, so both styles show the same versions.
    const auto versions = TVersionStore(TTaskStore::DatabasePath()).List();
    for (const bool officeXP : {false, true}) {
        (officeXP ? w.OfficeXP1 : w.XP1)->trigger();
        const QString style = officeXP ? QStringLiteral("officexp") : QStringLiteral("normal");
        const QRect title = w.MainMenu1->actionGeometry(w.mnuEdit->menuAction());
        w.mnuEdit->popup(w.MainMenu1->mapToGlobal(title.bottomLeft()));
        Settle();
        ok &= Save(w, folder, QStringLiteral("menu-edit-%1.png").arg(style), w.mnuEdit->frameGeometry());
        w.mnuEdit->hide();

        // Made anew in each round, because the style is handed to the constructor. It is shown
        // without exec, so the code goes on to the grab.
        TRestoreDialog dialog(&w, versions, officeXP);
        dialog.lstVersions->setCurrentItem(dialog.lstVersions->topLevelItem(0));
        dialog.show();
        ok &= QTest::qWaitForWindowExposed(&dialog);
        ok &= Save(dialog, folder, QStringLiteral("restore-%1.png").arg(style));
        dialog.hide();
    }

#ifdef ORDELIN_WITH_SYNC
    // "Синхронизация…" with a server's lists found.
    {
        caldav::TSyncSettings settings{"https://dav.example.org/", "anna", "Задачи"};
        TSyncDialog dialog(&w, TSyncChoice{settings, "пароль"}, false);
        // No search is run here: the list names are put in by hand, and the 2 given to
        // SyncListsFound has to match their number.
        dialog.txtList->addItem(QStringLiteral("Задачи"));
        dialog.txtList->addItem(QStringLiteral("Работа"));
        dialog.txtList->setEditText(QStringLiteral("Задачи"));
        dialog.lblFound->setText(QString::fromStdString(TaskMessages::SyncListsFound(2)));
        dialog.show();
        ok &= QTest::qWaitForWindowExposed(&dialog);
        ok &= Save(dialog, folder, QStringLiteral("sync-normal.png"));
        dialog.hide();
    }
#endif

    // A program whose first task has several lines: every line of the list is one line high.
    w.XP1->trigger();
    // Tasks of several lines and of one line alternate, so a row that grew with its text would
    // stand out beside its neighbours.
    AddTask(w, "Заметки", "Купить:\nхлеб\nмолоко");
    AddTask(w, "Заметки", "Позвонить в банк");
    AddTask(w, "Заметки", "Встреча в пятницу:\nвзять отчёт");
    AddTask(w, "Заметки", "Отправить письмо");
    // Opens the program by name, as a user would, so the list is filled by connecting and not by
    // the adding above.
    w.txtName->setEditText(QStringLiteral("Заметки"));
    w.cmdConnect->click();
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    Settle();
    ok &= Save(w, folder, QStringLiteral("main-normal-multiline-first.png"));

    // A message box over the window, and the export's file dialog in the folder of the database.
    TMessageBox box(QMessageBox::NoIcon, QStringLiteral("Ordelin"),
                    QStringLiteral("Выделенные сообщения успешно помечены как выполненные"), QMessageBox::Ok, &w);
    // show does not block, unlike exec, so the open box can be grabbed.
    box.show();
    ok &= QTest::qWaitForWindowExposed(&box);
    ok &= Save(box, folder, QStringLiteral("message-box.png"));
    box.hide();
    QFileDialog files(&w, QStringLiteral("Экспорт заданий"),
                      QFileInfo(QString::fromStdString(TTaskStore::DatabasePath())).absolutePath(),
                      TTransferDialogs::Filter(false));
    // The mode is set before Russify runs, since it changes the dialog's accept button itself.
    files.setAcceptMode(QFileDialog::AcceptSave);
    TTransferDialogs::Russify(&files);
    files.show();
    ok &= QTest::qWaitForWindowExposed(&files);
    ok &= Save(files, folder, QStringLiteral("file-dialog-export.png"));
    files.hide();
    return ok ? 0 : 1;
}
