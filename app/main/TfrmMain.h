#pragma once
// frmMain: the program's one working window. Three pages ("Подключение", "ToDo", "Добавить"), a
// progress bar below them and the main menu. The task handlers forward to the task store; every
// handler that an event starts runs through THandlerGuard, so no failure crosses the event loop.
#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

#include "app/main/TImageList.h"
#include "archive/TZLBArchive.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TaskSearch.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/formats/TTaskTransfer.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TProgramBox;
class TTransferDialogs;
class TTaskListClicks;
class TXPMenu;
class IWindowSync;

namespace ordelin::platform {
class TSettingsRegistry;
}

class TfrmMain : public QMainWindow, public ITaskView {
    Q_OBJECT

public:
    // Client area, in pixels at 96 dots per inch.
    static constexpr int ClientWidth = 467;
    static constexpr int ClientHeight = 290;

    // Creates the components in their order; FormCreate is a step of its own (see the entry).
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Components, in declared order.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* mnuConnect = nullptr;
    QAction* mnuExport = nullptr;  // beside the menu of old: tasks out to and in from open formats
    QAction* mnuImport = nullptr;
    QAction* N3 = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* N5 = nullptr;
    QAction* mnuAbout = nullptr;
    QTabWidget* PagePanel1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QLabel* lblName = nullptr;
    QComboBox* txtName = nullptr;
    QPushButton* cmdConnect = nullptr;
    QLabel* lblPass = nullptr;
    QLineEdit* txtPass = nullptr;
    QComboBox* txtTo = nullptr;
    QLabel* lblTo = nullptr;
    QLabel* lblText = nullptr;
    QPlainTextEdit* txtText = nullptr;
    QPushButton* cmdAdd = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdDelete = nullptr;
    TImageList ImageList1;
    TZLBArchive ZLBArchive1;
    TXPMenu* XPMenu1 = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* N2 = nullptr;
    QAction* XP1 = nullptr;
    QAction* OfficeXP1 = nullptr;
    QAction* N4 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QTreeWidget* lstText = nullptr;
    QComboBox* lstDo = nullptr;
    // Beside the layout: the "Правка" menu after "Подключение", and "Восстановить версию…" in
    // "Подключение".
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuRestoreVersion = nullptr;
    QAction* mnuFind = nullptr;
    // At the end of "Подключение": "Синхронизация…" and the automatic sync, made once the item is used
    // or a sync is set up (its module is loaded then).
    QAction* mnuSync = nullptr;
    IWindowSync* WindowSync = nullptr;

    // Event handlers, in declared order. Called directly they let failures through, as the
    // start-up relies on; the events reach them through the guard.
    void mnuAboutClick();
    void mnuExitClick();
    void mnuConnectClick();
    void mnuExportClick();
    void mnuImportClick();
    void cmdConnectClick();
    void cmdAddClick();
    void cmdDeleteClick();
    void FormCreate();
    void lstTextDblClick();
    void XP1Click();
    void OfficeXP1Click();
    void N6Click();
    void N7Click();
    // Runs while Item still shows its old caption; S is the new caption (UTF-8, in-out).
    void lstTextEdited(QTreeWidgetItem* Item, std::string& S);
    void mnuUndoClick();
    void mnuRedoClick();
    void mnuRestoreVersionClick();
    // Added: "Найти…" and what choosing a found task does (its program opened, its line selected).
    void mnuFindClick();
    void ShowFoundTask(const TFoundTask& task);
    void mnuSyncClick();
    // Whether the stored settings name a server and a user (read without the sync's module).
    static bool SyncSetUp();
    // The sync made through its loader; false, with the reason in why, when its module cannot be had.
    bool MakeWindowSync(QString* why);
    // tick: the lookout's timer, which stands for the sync's own timer of a window that had it from the start.
    void StartSyncWhenSetUp(bool tick);

    // ITaskView: what the task store reads and changes of the window.
    IProgramBox& NameBox() override;
    IProgramBox& ToBox() override;
    std::string TaskText() const override;
    int TaskItemCount() const override;
    std::string TaskItemCaption(int index) const override;
    bool TaskItemChecked(int index) const override;
    int SelectedTaskItem() const override;
    void ClearTaskItems() override;
    void AddTaskItem(const std::string& caption, int imageIndex) override;
    int TaskListWidth() const override;
    void SetTaskColumnWidth(int width) override;
    int ActionIndex() const override;
    std::string StatusText() const override;
    void SetStatusText(const std::string& text) override;
    void SetProgress(int position) override;
    void ShowMessage(const std::string& text) override;

    // Runs a handler as an event does: a failure ends it and shows the application's error box.
    bool RunGuarded(void (TfrmMain::*handler)());

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreatePages();
    void CreateConnectionPage();
    void CreateTasksPage();
    void CreateAddPage();
    void CreateMainMenu();
    void NameControls();
    // The keys added to the layout: mnemonics' buddies, menu bar, pages, help, Enter and Ctrl+Enter.
    void ConnectKeys();
    void TurnPage(int step);
    // Enter in the program box: its tasks, then the "ToDo" page.
    void txtNameEnter();
    // The task list's scroll position and selected line, kept over a reload.
    void KeepListPlace();
    void RestoreListPlace();
    void ConnectEvents();
    // The style commands: store the choice, then set the marks and the drawing.
    // store: write the choice to the settings (false where they already hold it).
    void ApplyStyle(bool officeXP, bool store = true);
    // The style menu items check themselves when chosen; put the marks back as they stood, so that
    // only a command that succeeded moves them.
    void RestoreStyleMarks();
    bool EditTaskCaption(int row, std::string& caption);
    // The undo and redo items say what they would do, and are greyed when there is nothing.
    void UpdateHistoryItems();
    // Whether a key is one of the undo and redo keys, which the window takes before the text fields do.
    bool IsHistoryKey(const QKeyEvent& key) const;
    // The typing undo (true) and redo (false) of an editable text field, or nothing for other widgets.
    std::function<void(bool)> TypingUndoOf(QObject* watched) const;
    void StepHistory(bool undo);
    // Enables the controls that change the database when it can be saved, or disables them with a
    // tooltip that says why.
    void UpdateWritable();
    // While a load or save waits for another program: a busy cursor, and the window keeps drawing.
    void WhileWaiting();
    void TellTick(QTreeWidgetItem* item);

    std::unique_ptr<TProgramBox> FNameBox;  // txtName and txtTo as the task store sees them
    std::unique_ptr<TProgramBox> FToBox;
    TTaskStore FStore;
    TTaskTransfer FTransfer;  // export and import over FStore's table
    std::unique_ptr<TTransferDialogs> FTransferDialogs;
    std::unique_ptr<ordelin::platform::TSettingsRegistry> FRegistry;
    bool FOfficeXPMarked = false;
    bool FCentred = false;
    // While no sync is made: reads the stored settings now and then, for a setup made meanwhile.
    QTimer* FSyncLookout = nullptr;
    bool FSavedBeforeSync = false;           // the store's history changed before the sync was made
    TTaskListClicks* FListClicks = nullptr;  // owned by lstText
    bool FKeptPlace = false;
    int FKeptScroll = 0;
    int FKeptRow = -1;
    // Counts the history's changes: a handler sees whether its change was saved.
    int FHistorySteps = 0;
    bool FWritable = true;
    bool FBusyCursor = false;
    QElapsedTimer FProgressDrawn;  // when the progress bar was last drawn during a load
    int FProgressPainted = -1;     // the value it was last drawn at; -1 unknown
};
