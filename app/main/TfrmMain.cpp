#include "app/main/TfrmMain.h"

#include "app/about/ApplicationIcon.h"
#include "app/about/HelpAndSite.h"
#include "app/about/TfrmAbout.h"
#include "app/main/FormReferences.h"
#include "app/main/TDatabaseWatcher.h"
#include "app/main/TFindDialog.h"
#include "app/main/THandlerGuard.h"
#include "app/main/TLoadProgressBar.h"
#include "app/main/TMenuBarKeys.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TProgramBox.h"
#include "app/main/TRadioMenuItemAccessible.h"
#include "app/main/TRestoreDialog.h"
#include "app/main/TTaskListClicks.h"
#include "app/main/TTaskListFocus.h"
#include "app/main/TTaskLine.h"
#include "app/main/TTaskListDelegate.h"
#include "app/main/TTransferDialogs.h"
#include "app/main/IWindowSync.h"
#include "app/main/TWindowSyncLoader.h"
#include "app/main/TWindowFont.h"
#include "app/main/TXPMenu.h"
#include "taskstore/TaskActions.h"
#include "taskstore/TaskMessages.h"
#include "platform/ComputerId.h"
#include "platform/SettingsRegistry.h"
#include "taskstore/TaskSearch.h"
#include "taskstore/TaskSlots.h"
#include "taskstore/caldav/TSyncSettings.h"
#include "taskstore/merge/TCopyMerge.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>

#include <exception>

using ordelin::platform::kOfficeXPStyleValue;
using ordelin::platform::kOrdelinSettingsKey;
using ordelin::platform::TSettingsRegistry;

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string S(const QString& text) { return text.toStdString(); }

// A label sizes itself to its text unless told otherwise; the given size is its least.
void PlaceLabel(QLabel* label, int left, int top, int width, int height) {
    label->setGeometry(left, top, qMax(width, label->sizeHint().width()), height);
}

// Once the face is chosen a label grows to its text again.
void FitLabel(QLabel* label) { label->resize(qMax(label->width(), label->sizeHint().width()), label->height()); }

// The window's face is laid out for "MS Sans Serif"; where it is missing, take a face of about its
// width (the About window keeps that name; the main window measures, see TWindowFont).
void AddFontSubstitutes() {
    static const bool added = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), TWindowFont::Faces().mid(1));
        return true;
    }();
    (void)added;
}

QComboBox* MakeProgramBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // The list keeps the order of the database; Enter does not add the typed name to it.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Program names differ by letter case, so completion must not change the case typed.
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    box->setGeometry(152, 24, 241, 21);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, TImageList::TButtonPicture picture) {
    auto* button = new QPushButton(TImageList::ButtonIcon(picture), caption, parent);
    button->setIconSize(QSize(TImageList::Width, TImageList::Height));
    button->setAutoDefault(false);
    return button;
}
}  // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent),
      ZLBArchive1(nullptr),
      FStore(*this, ZLBArchive1),
      FTransfer(*this, FStore),
      FTransferDialogs(std::make_unique<TTransferDialogs>(this, FTransfer)) {
    setWindowTitle(QStringLiteral("Ordelin"));
    // Fixed single border with the system menu and minimise; no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    AddFontSubstitutes();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setWindowIcon(ApplicationIcon());

    // Creation order: the pages and their controls, the progress bar, the menu, the image list and
    // the archive (members), and last the drawing, which styles everything that exists by then.
    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    // Every save keeps the database it replaces in Ordelin.versions beside it and logs itself there; every
    // load first merges the copies a sync client left beside it.
    TVersionStore::TSaveHooks versions = TVersionStore::KeepAndLog({}, ordelin::platform::ComputerId());
    FStore.OnBeforeReplace = std::move(versions.BeforeReplace);
    FStore.OnAfterReplace = std::move(versions.AfterReplace);
    FStore.BeforeLoad = MergeCopiesBeforeLoad();
    CreatePages();
    ProgressBar1 = new TLoadProgressBar(client);
    ProgressBar1->setGeometry(8, 264, 449, 17);
    ProgressBar1->setRange(0, 999);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    CreateMainMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    NameControls();
    const QFont face = TWindowFont::Choose(this, 8);
    // One face on the screen: the boxes, the dialogs and the tooltips take the window's, in place of
    // the faces the platform gives their kinds.
    for (const char* kind : {"QMessageBox", "QDialog", "QTipLabel"}) QApplication::setFont(face, kind);
    QToolTip::setFont(face);
    // Drop-down menus are windows of their own and inherit nothing from this one, the menu bar's
    // overflow menu included.
    for (QMenu* menu : findChildren<QMenu*>()) menu->setFont(face);
    for (QLabel* label : {lblName, lblPass, lblTo, lblText, Label1}) FitLabel(label);

    setTabOrder(PagePanel1, txtName);
    setTabOrder(txtName, cmdConnect);
    setTabOrder(cmdConnect, txtPass);
    setTabOrder(txtPass, cmdDelete);
    setTabOrder(cmdDelete, lstText);
    setTabOrder(lstText, lstDo);
    setTabOrder(lstDo, txtTo);
    setTabOrder(txtTo, txtText);
    setTabOrder(txtText, cmdAdd);

    FSyncLookout = new QTimer(this);
    FSyncLookout->setSingleShot(true);
    connect(FSyncLookout, &QTimer::timeout, this, [this] { StartSyncWhenSetUp(true); });
    // Linked in, the sync costs nothing to make and is there from the start; a module waits until needed.
    if (TWindowSyncLoader::Linked()) MakeWindowSync(nullptr);
    XPMenu1 = new TXPMenu(this);
    XPMenu1->Activate();
    ConnectEvents();
    ConnectKeys();
}

TfrmMain::~TfrmMain() {
    // Before the store it syncs: a running sync is told to save nothing more and waited for a while.
    delete WindowSync;
}

void TfrmMain::NameControls() {
    // Object names are the component names, so that a caption check or a test names what it found.
    const std::pair<QObject*, const char*> names[] = {
        {PagePanel1, "PagePanel1"},
        {TabSheet1, "TabSheet1"},
        {TabSheet2, "TabSheet2"},
        {TabSheet3, "TabSheet3"},
        {lblName, "lblName"},
        {txtName, "txtName"},
        {cmdConnect, "cmdConnect"},
        {lblPass, "lblPass"},
        {txtPass, "txtPass"},
        {txtTo, "txtTo"},
        {lblTo, "lblTo"},
        {lblText, "lblText"},
        {txtText, "txtText"},
        {cmdAdd, "cmdAdd"},
        {ProgressBar1, "ProgressBar1"},
        {lblStatus, "lblStatus"},
        {cmdDelete, "cmdDelete"},
        {Label1, "Label1"},
        {lstText, "lstText"},
        {lstDo, "lstDo"},
        {MainMenu1, "MainMenu1"},
        {N1, "N1"},
        {N2, "N2"},
        {N5, "N5"},
        {mnuEdit, "mnuEdit"},
    };
    for (const auto& [object, name] : names) object->setObjectName(QString::fromLatin1(name));

    // What a screen reader says of each control: its name, and where the label alone does not say what it
    // does, a description with its keys.
    const struct {
        QWidget* Control;
        const char* Name;
        const char* Description;
    } spoken[] = {
        {PagePanel1, "Страницы окна", "Ctrl+Tab и Ctrl+Shift+Tab переключают страницы"},
        {TabSheet1, "Подключение", ""},
        {TabSheet2, "ToDo", ""},
        {TabSheet3, "Добавить", ""},
        {txtName, "Программа", "Название программы, задания которой открыть; Enter открывает её задания"},
        {txtPass, "Пароль", ""},
        {cmdConnect, "Открыть задания", "Загружает задания программы и показывает их на странице ToDo"},
        {lstText, "Список заданий",
         "Стрелки выбирают задание, пробел отмечает его, F2 правит дату и текст, Enter показывает полный текст"},
        {lstDo, "Выделенные элементы", "Что сделать с отмеченными заданиями"},
        {cmdDelete, "Применить", "Выполняет выбранное действие над отмеченными заданиями"},
        {txtTo, "Программа", "Программа, к которой относится новое задание"},
        {txtText, "Что сделать", "Текст нового задания; Ctrl+Enter добавляет его в базу"},
        {cmdAdd, "Добавить в базу", "Сохраняет новое задание"},
        {ProgressBar1, "Ход загрузки", ""},
        {MainMenu1, "Главное меню", "F10 или Alt открывает меню"},
    };
    // A program box reads its label through its buddy; its edit line is named too, since the keyboard
    // lands there. The status line reads its text, so it keeps that as its name.
    txtName->lineEdit()->setAccessibleName(QStringLiteral("Программа"));
    txtTo->lineEdit()->setAccessibleName(QStringLiteral("Программа"));
    lblStatus->setAccessibleDescription(QStringLiteral("Строка состояния"));
    for (const auto& control : spoken) {
        control.Control->setAccessibleName(QString::fromUtf8(control.Name));
        if (*control.Description != '\0')
            control.Control->setAccessibleDescription(QString::fromUtf8(control.Description));
    }
}

void TfrmMain::CreatePages() {
    PagePanel1 = new QTabWidget(centralWidget());
    PagePanel1->setGeometry(8, 8, 449, 249);
    PagePanel1->setTabPosition(QTabWidget::North);
    PagePanel1->setUsesScrollButtons(false);
    CreateConnectionPage();
    CreateTasksPage();
    CreateAddPage();
    PagePanel1->setCurrentWidget(TabSheet1);
}

void TfrmMain::CreateConnectionPage() {
    TabSheet1 = new QWidget;
    PagePanel1->addTab(TabSheet1, QStringLiteral("Под&ключение"));

    lblName = new QLabel(QStringLiteral("Про&грамма:"), TabSheet1);
    PlaceLabel(lblName, 32, 24, 62, 13);
    txtName = MakeProgramBox(TabSheet1);
    FNameBox = std::make_unique<TProgramBox>(txtName);

    lblPass = new QLabel(QStringLiteral("Паро&ль:"), TabSheet1);
    PlaceLabel(lblPass, 32, 56, 41, 13);
    lblPass->hide();
    txtPass = new QLineEdit(TabSheet1);
    txtPass->setGeometry(152, 56, 241, 21);
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->hide();

    cmdConnect = MakeButton(TabSheet1, QStringLiteral("&Открыть задания"), TImageList::bpNotebook);
    cmdConnect->setGeometry(152, 96, 129, 21);

    lblStatus = new QLabel(TabSheet1);
    lblStatus->setGeometry(8, 152, 425, 13);
    lblStatus->setAlignment(Qt::AlignCenter);
    // Only the weight is its own: the face follows the window's.
    QFont bold;
    bold.setBold(true);
    lblStatus->setFont(bold);
}

void TfrmMain::CreateTasksPage() {
    TabSheet2 = new QWidget;
    PagePanel1->addTab(TabSheet2, QStringLiteral("&ToDo"));

    lstText = new QTreeWidget(TabSheet2);
    lstText->setGeometry(8, 8, 425, 169);
    lstText->setColumnCount(1);
    lstText->setHeaderLabels({QStringLiteral("Список заданий")});
    lstText->header()->setStretchLastSection(false);
    lstText->header()->setSectionsMovable(false);
    lstText->setColumnWidth(0, 421);
    // A report view of a flat list: no branches, no expanding.
    lstText->setRootIsDecorated(false);
    lstText->setItemsExpandable(false);
    lstText->setUniformRowHeights(true);
    lstText->setSelectionMode(QAbstractItemView::SingleSelection);
    lstText->setIconSize(QSize(TImageList::Width, TImageList::Height));
    // The caption is edited in place as in a list view: F2, or a click on the selected item once the
    // double-click time is over (TTaskListClicks; a double click only shows the text).
    lstText->setEditTriggers(QAbstractItemView::EditKeyPressed);
    lstText->setItemDelegate(new TTaskListDelegate(
        [this](int row, std::string& caption) { return EditTaskCaption(row, caption); }, lstText));
    FListClicks = new TTaskListClicks(lstText, [this] { RunGuarded(&TfrmMain::lstTextDblClick); });
    new TTaskListFocus(lstText);                  // owned by the list
    new TDatabaseWatcher(this, lstText, FStore);  // another program's save shows without a click

    Label1 = new QLabel(QStringLiteral("&Выделенные элементы:"), TabSheet2);
    PlaceLabel(Label1, 8, 184, 122, 13);

    lstDo = new QComboBox(TabSheet2);
    lstDo->setGeometry(144, 184, 169, 22);
    lstDo->setEditable(false);
    lstDo->setIconSize(QSize(TImageList::Width, TImageList::Height));
    lstDo->setMaxVisibleItems(8);
    static_assert(ImageDustbin == TImageList::iiDustbin, "the delete action shows the dustbin");
    for (const TTaskAction& action : TaskActions)
        lstDo->addItem(ImageList1.Icon(action.Image), QString::fromUtf8(action.Caption));

    cmdDelete = MakeButton(TabSheet2, QStringLiteral("Приме&нить"), TImageList::bpRedTick);
    cmdDelete->setGeometry(328, 184, 105, 21);
}

void TfrmMain::CreateAddPage() {
    TabSheet3 = new QWidget;
    PagePanel1->addTab(TabSheet3, QStringLiteral("&Добавить"));

    lblTo = new QLabel(QStringLiteral("Про&грамма:"), TabSheet3);
    PlaceLabel(lblTo, 32, 24, 62, 13);
    txtTo = MakeProgramBox(TabSheet3);
    FToBox = std::make_unique<TProgramBox>(txtTo);

    lblText = new QLabel(QStringLiteral("&Что сделать:"), TabSheet3);
    PlaceLabel(lblText, 32, 56, 66, 13);
    txtText = new QPlainTextEdit(TabSheet3);
    txtText->setGeometry(152, 56, 241, 113);
    txtText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtText->setTabChangesFocus(true);

    cmdAdd = MakeButton(TabSheet3, QStringLiteral("Добавить в &базу"), TImageList::bpEnvelope);
    cmdAdd->setGeometry(144, 184, 145, 25);
}

void TfrmMain::CreateMainMenu() {
    TRadioMenuItemAccessible::Install();
    MainMenu1 = menuBar();

    N1 = MainMenu1->addMenu(QStringLiteral("&Подключение"));
    mnuConnect = N1->addAction(ImageList1.Icon(TImageList::iiNotebook), QStringLiteral("&Подключиться"));
    mnuExport = N1->addAction(QStringLiteral("&Экспорт…"));
    mnuImport = N1->addAction(QStringLiteral("&Импорт…"));
    N3 = N1->addSeparator();
    mnuExit = N1->addAction(ImageList1.Icon(TImageList::iiCross), QStringLiteral("&Выход"));
    mnuRestoreVersion = new QAction(QStringLiteral("Вос&становить версию…"), N1);
    N1->insertAction(N3, mnuRestoreVersion);
    // The last of the added items, which all stand before the separator and "Выход".
    mnuSync = new QAction(QStringLiteral("Си&нхронизация…"), N1);
    N1->insertAction(N3, mnuSync);

    // Beside the layout's menus: undo and redo of the database's changes, and finding a task.
    mnuEdit = MainMenu1->addMenu(QStringLiteral("П&равка"));
    mnuUndo = mnuEdit->addAction(QLatin1Char('&') + QString::fromUtf8(TaskMessages::Undo));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = mnuEdit->addAction(QLatin1Char('&') + QString::fromUtf8(TaskMessages::Redo));
    mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* item : {mnuUndo, mnuRedo}) item->setEnabled(false);
    mnuEdit->addSeparator();
    mnuFind = mnuEdit->addAction(QStringLiteral("&Найти…"));
    mnuFind->setShortcut(QKeySequence::Find);

    N2 = MainMenu1->addMenu(QStringLiteral("&Стиль"));
    XP1 = N2->addAction(QStringLiteral("&Обычный"));
    OfficeXP1 = N2->addAction(QStringLiteral("Office &XP"));
    auto* styles = new QActionGroup(N2);
    styles->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* item : {XP1, OfficeXP1}) {
        item->setCheckable(true);
        styles->addAction(item);
    }
    XP1->setChecked(true);

    N5 = MainMenu1->addMenu(QStringLiteral("Спр&авка"));
    N6 = N5->addAction(ImageList1.Icon(TImageList::iiBook), QStringLiteral("&Справка"));
    N7 = N5->addAction(ImageList1.Icon(TImageList::iiGlobe), QStringLiteral("С&айт программы"));
    N4 = N5->addSeparator();
    mnuAbout = N5->addAction(ImageList1.Icon(TImageList::iiBulb), QStringLiteral("&О программе"));
    // A drop-down menu is read by its name when it opens: the name of its item in the bar.
    for (QMenu* menu : {N1, mnuEdit, N2, N5}) menu->setAccessibleName(QString(menu->title()).remove(QLatin1Char('&')));
}

void TfrmMain::ConnectEvents() {
    const auto guarded = [this](void (TfrmMain::*handler)()) { return [this, handler] { RunGuarded(handler); }; };
    connect(mnuConnect, &QAction::triggered, this, guarded(&TfrmMain::mnuConnectClick));
    connect(mnuExport, &QAction::triggered, this, guarded(&TfrmMain::mnuExportClick));
    connect(mnuImport, &QAction::triggered, this, guarded(&TfrmMain::mnuImportClick));
    connect(mnuExit, &QAction::triggered, this, guarded(&TfrmMain::mnuExitClick));
    connect(XP1, &QAction::triggered, this, [this] {
        RestoreStyleMarks();
        RunGuarded(&TfrmMain::XP1Click);
    });
    connect(OfficeXP1, &QAction::triggered, this, [this] {
        RestoreStyleMarks();
        RunGuarded(&TfrmMain::OfficeXP1Click);
    });
    connect(N6, &QAction::triggered, this, guarded(&TfrmMain::N6Click));
    connect(N7, &QAction::triggered, this, guarded(&TfrmMain::N7Click));
    connect(mnuAbout, &QAction::triggered, this, guarded(&TfrmMain::mnuAboutClick));
    connect(mnuFind, &QAction::triggered, this, guarded(&TfrmMain::mnuFindClick));
    connect(cmdConnect, &QPushButton::clicked, this, guarded(&TfrmMain::cmdConnectClick));
    connect(cmdAdd, &QPushButton::clicked, this, guarded(&TfrmMain::cmdAddClick));
    connect(cmdDelete, &QPushButton::clicked, this, guarded(&TfrmMain::cmdDeleteClick));
    connect(mnuUndo, &QAction::triggered, this, guarded(&TfrmMain::mnuUndoClick));
    connect(mnuRedo, &QAction::triggered, this, guarded(&TfrmMain::mnuRedoClick));
    connect(mnuRestoreVersion, &QAction::triggered, this, guarded(&TfrmMain::mnuRestoreVersionClick));
    if (mnuSync) connect(mnuSync, &QAction::triggered, this, guarded(&TfrmMain::mnuSyncClick));
    FStore.OnHistoryChanged = [this] {
        UpdateHistoryItems();
        // Before the first paint (the start's load) the sync is not loaded yet: told once it is made. After
        // it, a setup made with `ordelin sync setup` since the start brings the sync in with the next save.
        if (WindowSync)
            WindowSync->WindowSaved();
        else if (!FCentred)
            FSavedBeforeSync = true;
        else if (SyncSetUp() && MakeWindowSync(nullptr))
            WindowSync->WindowSaved();
    };
    FStore.OnWaiting = [this] { WhileWaiting(); };
    // A tick or untick is told to a screen reader as the line's checked state, and its spoken name.
    connect(lstText, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { TellTick(item); });
    // The action box is named by its action: a new one is told as a new name, also when the box
    // did not say so itself (a key on the closed box).
    connect(lstDo, &QComboBox::currentIndexChanged, this, [this] {
        QAccessibleEvent named(lstDo, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    });
    // In a text field Ctrl+Z and Ctrl+Y undo the typing, as in any editor; elsewhere they undo the
    // database's changes. An editable combo box hands the key to its line edit itself, so the box is
    // watched as well; the list's in-place editor is watched once it takes the focus.
    for (QWidget* field :
         {static_cast<QWidget*>(txtName), static_cast<QWidget*>(txtName->lineEdit()), static_cast<QWidget*>(txtTo),
          static_cast<QWidget*>(txtTo->lineEdit()), static_cast<QWidget*>(txtText), static_cast<QWidget*>(txtPass)})
        field->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == this && TypingUndoOf(now) != nullptr) now->installEventFilter(this);
    });
}

void TfrmMain::ConnectKeys() {
    // A label's mnemonic takes the keyboard to the control it names.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {lblName, txtName}, {lblPass, txtPass}, {lblTo, txtTo}, {lblText, txtText}, {Label1, lstDo}};
    for (const auto& [label, control] : buddies) label->setBuddy(control);
    new TMenuBarKeys(this, MainMenu1);
    const auto onKeys = [this](const QKeySequence& keys, auto slot) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { TurnPage(1); });
    onKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { TurnPage(-1); });
    onKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { TurnPage(-1); });
    // The help key works from the whole window; the menu item itself shows no key.
    onKeys(QKeySequence::HelpContents, [this] { RunGuarded(&TfrmMain::N6Click); });
    // Enter in the program box is taken in eventFilter; the fields are watched since ConnectEvents.
}

void TfrmMain::TurnPage(int step) {
    const int count = PagePanel1->count();
    PagePanel1->setCurrentIndex((PagePanel1->currentIndex() + step + count) % count);
    // The keyboard goes with the page: to its first control in the tab order.
    QWidget* page = PagePanel1->currentWidget();
    for (QWidget* next = PagePanel1->nextInFocusChain(); next != PagePanel1; next = next->nextInFocusChain()) {
        if (page->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TfrmMain::txtNameEnter() {
    cmdConnectClick();
    if (!FNameBox->Text().empty()) PagePanel1->setCurrentWidget(TabSheet2);
}

bool TfrmMain::IsHistoryKey(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* item : {mnuUndo, mnuRedo})
        for (const QKeySequence& shortcut : item->shortcuts())
            if (shortcut == pressed) return true;
    return false;
}

std::function<void(bool)> TfrmMain::TypingUndoOf(QObject* watched) const {
    if (auto* box = qobject_cast<QComboBox*>(watched)) watched = box->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(watched)) {
        if (line->isReadOnly()) return nullptr;
        return [line](bool undo) { undo ? line->undo() : line->redo(); };
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(watched)) {
        if (text->isReadOnly()) return nullptr;
        return [text](bool undo) { undo ? text->undo() : text->redo(); };
    }
    return nullptr;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Accepted, the override keeps the key from the window's shortcut and hands it to the field.
    if (event->type() == QEvent::ShortcutOverride && IsHistoryKey(*static_cast<QKeyEvent*>(event)) &&
        TypingUndoOf(watched) != nullptr) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The field's own keys for redo differ between systems: the window's keys decide.
        if (IsHistoryKey(*key)) {
            if (const auto undo = TypingUndoOf(watched)) {
                const QKeySequence pressed(key->keyCombination());
                undo(mnuUndo->shortcuts().contains(pressed));
                return true;
            }
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Enter in the task text adds it; Enter alone starts a new line.
        if (watched == txtText && enter && (key->modifiers() & Qt::ControlModifier)) {
            RunGuarded(&TfrmMain::cmdAddClick);
            return true;
        }
        // Enter in the program box opens its tasks. From the keyboard the key reaches the box first,
        // which hands it on to its edit line by a path that no filter of the line sees.
        if ((watched == txtName || watched == txtName->lineEdit()) && enter &&
            (key->modifiers() & ~Qt::KeypadModifier) == 0) {
            RunGuarded(&TfrmMain::txtNameEnter);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::TellTick(QTreeWidgetItem* item) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(lstText);
    QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table != nullptr ? table->cellAt(lstText->indexOfTopLevelItem(item), 0) : nullptr;
    if (cell == nullptr) return;
    QAccessible::State checked;
    checked.checked = true;
    QAccessibleStateChangeEvent tick(cell, checked);
    QAccessible::updateAccessibility(&tick);
    QAccessibleEvent named(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void TfrmMain::KeepListPlace() {
    FKeptPlace = true;
    FKeptScroll = lstText->verticalScrollBar()->value();
    FKeptRow = lstText->currentIndex().isValid() ? lstText->currentIndex().row() : -1;
}

void TfrmMain::RestoreListPlace() {
    if (!FKeptPlace) return;
    FKeptPlace = false;
    const int count = lstText->topLevelItemCount();
    if (FKeptRow >= 0 && count > 0) {
        // The same line, or when it went, the one that took its place, or the last.
        QTreeWidgetItem* item = lstText->topLevelItem(qMin(FKeptRow, count - 1));
        lstText->setCurrentItem(item);
        item->setSelected(true);
    }
    lstText->verticalScrollBar()->setValue(FKeptScroll);
}

void TfrmMain::WhileWaiting() {
    // The window goes on drawing itself (and the status line that says it waits); what the user types
    // waits with it, so that no second command starts inside this one.
    if (!FBusyCursor) {
        FBusyCursor = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfrmMain::RunGuarded(void (TfrmMain::*handler)()) {
    const bool done = THandlerGuard::Run(this, [this, handler] { (this->*handler)(); });
    if (FBusyCursor) {
        FBusyCursor = false;
        QApplication::restoreOverrideCursor();
    }
    // A load or a refused save may have found the database read-only, or writable again.
    UpdateWritable();
    return done;
}

void TfrmMain::UpdateWritable() {
    const bool writable = FStore.Writable();
    if (writable == FWritable) return;
    FWritable = writable;
    const QString why = writable ? QString() : QString::fromUtf8(TaskMessages::ReadOnlyControl);
    for (QPushButton* button : {cmdDelete, cmdAdd}) {
        button->setEnabled(writable);
        button->setToolTip(why);
    }
    for (QAction* item : {mnuImport, mnuRestoreVersion}) {
        item->setEnabled(writable);
        item->setToolTip(why);
    }
    lstText->setEditTriggers(writable ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
    UpdateHistoryItems();
}

bool TfrmMain::event(QEvent* event) {
    // Back from another program, which may have changed what may be written.
    if (event->type() == QEvent::WindowActivate) UpdateWritable();
    return QMainWindow::event(event);
}

void TfrmMain::showEvent(QShowEvent* event) {
    if (!FCentred) {
        FCentred = true;
        // Once shown, behind its first paint: the sync's module is loaded only for a user who set one up.
        QTimer::singleShot(0, this, [this] { StartSyncWhenSetUp(false); });
        if (const QScreen* where = screen()) {
            const QRect area = where->availableGeometry();
            const QRect frame = frameGeometry();
            move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
    QMainWindow::showEvent(event);
}

// ---- Handlers -------------------------------------------------------------------------------------

void TfrmMain::mnuAboutClick() {
    if (frmAbout) frmAbout->exec();
}

void TfrmMain::mnuExitClick() { close(); }

void TfrmMain::mnuConnectClick() { PagePanel1->setCurrentWidget(TabSheet1); }

void TfrmMain::mnuExportClick() { FTransferDialogs->Export(); }

void TfrmMain::mnuImportClick() { FTransferDialogs->Import(); }

void TfrmMain::cmdConnectClick() { FStore.cmdConnectClick(); }

void TfrmMain::cmdAddClick() { FStore.cmdAddClick(); }

void TfrmMain::cmdDeleteClick() {
    // The reload rebuilds the list; the user's place comes back before the confirmation shows.
    KeepListPlace();
    struct TRestore {
        TfrmMain* Window;
        ~TRestore() { Window->RestoreListPlace(); }
    } restore{this};
    const bool deleting = lstDo->currentIndex() == lstDo->count() - 1;
    const int steps = FHistorySteps;
    FStore.cmdDeleteClick();
    // Once tasks are deleted the box goes back to its first, harmless action: ticks made for the
    // next marking must not delete again without a word.
    if (deleting && FHistorySteps != steps) lstDo->setCurrentIndex(0);
}

void TfrmMain::lstTextDblClick() { FStore.lstTextDblClick(); }

void TfrmMain::lstTextEdited(QTreeWidgetItem* Item, std::string& S) {
    FStore.lstTextEdited(lstText->indexOfTopLevelItem(Item), S);
}

bool TfrmMain::EditTaskCaption(int row, std::string& caption) {
    QTreeWidgetItem* item = lstText->topLevelItem(row);
    if (!item) return false;
    return THandlerGuard::Run(this, [&] { lstTextEdited(item, caption); });
}

void TfrmMain::mnuUndoClick() { StepHistory(true); }

void TfrmMain::mnuRedoClick() { StepHistory(false); }

void TfrmMain::StepHistory(bool undo) {
    // The reload rebuilds the list: the user's line and the keyboard's place come back afterwards.
    QPointer<QWidget> focus = QApplication::focusWidget();
    KeepListPlace();
    struct TRestore {
        TfrmMain* Window;
        QPointer<QWidget> Focus;
        ~TRestore() {
            Window->RestoreListPlace();
            if (Focus && Focus->isVisible()) Focus->setFocus(Qt::OtherFocusReason);
        }
    } restore{this, focus};
    undo ? FStore.Undo() : FStore.Redo();
}

void TfrmMain::mnuRestoreVersionClick() {
    const auto versions = FStore.KeptVersions();
    if (!versions) return;
    const std::string name = TRestoreDialog::Choose(this, *versions, FOfficeXPMarked);
    if (!name.empty()) FStore.RestoreVersion(name);
}

void TfrmMain::UpdateHistoryItems() {
    ++FHistorySteps;
    // The menu's Alt letters, as on every other item: О and П are free in "Правка".
    mnuUndo->setText(QLatin1Char('&') + Q(FStore.UndoCaption()));
    mnuRedo->setText(QLatin1Char('&') + Q(FStore.RedoCaption()));
    mnuUndo->setEnabled(FStore.CanUndo() && FWritable);
    mnuRedo->setEnabled(FStore.CanRedo() && FWritable);
    for (QAction* item : {mnuUndo, mnuRedo})
        item->setToolTip(FWritable ? QString() : QString::fromUtf8(TaskMessages::ReadOnlyControl));
}

void TfrmMain::mnuFindClick() {
    TFindDialog dialog([](const std::string& piece) { return FindTasks(TaskSlots, piece); }, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen()) return;
    ShowFoundTask(*dialog.Chosen());
}

void TfrmMain::ShowFoundTask(const TFoundTask& task) {
    FNameBox->SetText(task.ProgramName);
    cmdConnectClick();
    PagePanel1->setCurrentWidget(TabSheet2);
    // The line the search counted, when the reload shows the task there; else the first that shows it.
    QTreeWidgetItem* line = lstText->topLevelItem(task.Line);
    const QString caption = Q(task.Caption);
    if (line == nullptr || line->text(0) != caption) {
        const QList<QTreeWidgetItem*> same = lstText->findItems(caption, Qt::MatchExactly);
        line = same.isEmpty() ? nullptr : same.first();
    }
    if (line == nullptr) return;
    lstText->setCurrentItem(line);
    line->setSelected(true);
    lstText->scrollToItem(line);
    lstText->setFocus();
}

void TfrmMain::mnuSyncClick() {
    QString why;
    if (!WindowSync && !MakeWindowSync(&why)) {
        ShowMessage(TaskMessages::SyncUnavailable(why.toStdString()));
        return;
    }
    WindowSync->mnuSyncClick();
}

bool TfrmMain::SyncSetUp() {
    const caldav::TSyncSettings settings = caldav::LoadSyncSettings();
    return !settings.Url.empty() && !settings.User.empty();
}

bool TfrmMain::MakeWindowSync(QString* why) {
    QString reason;
    const TWindowSyncFactory factory = TWindowSyncLoader::Factory(reason);
    if (!factory) {
        if (why) *why = reason;
        return false;
    }
    WindowSync = factory(this, *this, FStore, lstText, [this] { return FOfficeXPMarked; });
    FSyncLookout->stop();
    return true;
}

void TfrmMain::StartSyncWhenSetUp(bool tick) {
    if (WindowSync) return;
    if (SyncSetUp()) {
        // Made, its timers run from here as they would have from the start; on a tick of the lookout
        // (a setup made meanwhile) the sync that tick stands for runs now. Outside the handler guard
        // as the sync's own timers are: what fails goes to the status line.
        try {
            if (!MakeWindowSync(nullptr)) return;
            if (FSavedBeforeSync) WindowSync->WindowSaved();
            if (tick) WindowSync->SyncNow(false);
        } catch (const std::exception& e) {
            SetStatusText(e.what());
        }
        return;
    }
    // Until one is set up, the settings are read again as often as a sync would run.
    if (!FSyncLookout->isActive()) FSyncLookout->start(IWindowSync::EveryMs);
}

void TfrmMain::XP1Click() { ApplyStyle(false); }

void TfrmMain::OfficeXP1Click() { ApplyStyle(true); }

void TfrmMain::ApplyStyle(bool officeXP, bool store) {
    if (store) {
        if (!FRegistry) FRegistry = std::make_unique<TSettingsRegistry>();
        FRegistry->OpenKey(kOrdelinSettingsKey, true);
        FRegistry->WriteInteger(kOfficeXPStyleValue, officeXP ? 1 : 0);
        FRegistry->CloseKey();
    }
    XP1->setChecked(!officeXP);
    OfficeXP1->setChecked(officeXP);
    FOfficeXPMarked = officeXP;
    XPMenu1->SetXPContainers(officeXP ? TXPMenu::AllContainers : TXPContainers{0});
    XPMenu1->SetXPControls(officeXP ? TXPMenu::AllControls : TXPControls{1u << xcMainMenu});
}

void TfrmMain::RestoreStyleMarks() {
    XP1->setChecked(!FOfficeXPMarked);
    OfficeXP1->setChecked(FOfficeXPMarked);
}

void TfrmMain::N6Click() {
    const std::string problem = OpenHelpFile(this);
    if (!problem.empty()) ShowMessage(problem);
}

void TfrmMain::N7Click() {
    const std::string problem = OpenMakerSite(this);
    if (!problem.empty()) ShowMessage(problem);
}

void TfrmMain::FormCreate() {
    // 1. One registry accessor for the whole run.
    FRegistry = std::make_unique<TSettingsRegistry>();

    // 2. The saved style; a missing or malformed value, or a failing style command, means "Обычный".
    // A value that already says what the style command would write is not written again: the start
    // then leaves the settings file alone (no rewrite, no waits for the disk).
    try {
        FRegistry->OpenKey(kOrdelinSettingsKey, false);
        const std::int32_t officeXP = FRegistry->ReadInteger(kOfficeXPStyleValue);
        FRegistry->CloseKey();
        if (officeXP == 0 || officeXP == 1)
            ApplyStyle(officeXP == 1, false);
        else
            OfficeXP1Click();
    } catch (...) {
        XP1Click();
    }

    // 3.-4. A first load under a placeholder name fills the program lists.
    FNameBox->SetText("_sux");
    cmdConnectClick();
    // 5.-6. The first program, or nothing when the database has none.
    txtName->setEditText(txtName->count() > 0 ? txtName->itemText(0) : QString());
    txtTo->setEditText(txtTo->count() > 0 ? txtTo->itemText(0) : QString());
    // 7.-9.
    lblStatus->setText(QStringLiteral("База успешно загружена"));
    lstDo->setCurrentIndex(0);
    cmdConnectClick();
    UpdateWritable();
}

// ---- What the task store sees ------------------------------------------------------------------

IProgramBox& TfrmMain::NameBox() { return *FNameBox; }

IProgramBox& TfrmMain::ToBox() { return *FToBox; }

std::string TfrmMain::TaskText() const {
    QString text = txtText->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return S(text);
}

int TfrmMain::TaskItemCount() const { return lstText->topLevelItemCount(); }

std::string TfrmMain::TaskItemCaption(int index) const {
    const QTreeWidgetItem* item = lstText->topLevelItem(index);
    return item ? S(item->text(0)) : std::string();
}

bool TfrmMain::TaskItemChecked(int index) const {
    const QTreeWidgetItem* item = lstText->topLevelItem(index);
    return item && item->checkState(0) == Qt::Checked;
}

int TfrmMain::SelectedTaskItem() const {
    const QList<QTreeWidgetItem*> selected = lstText->selectedItems();
    return selected.isEmpty() ? -1 : lstText->indexOfTopLevelItem(selected.first());
}

void TfrmMain::ClearTaskItems() { lstText->clear(); }

void TfrmMain::AddTaskItem(const std::string& caption, int imageIndex) {
    lstText->addTopLevelItem(new TTaskLine(Q(caption), imageIndex, ImageList1.StatusIcon(imageIndex)));
}

int TfrmMain::TaskListWidth() const { return lstText->width(); }

void TfrmMain::SetTaskColumnWidth(int width) { lstText->setColumnWidth(0, width); }

int TfrmMain::ActionIndex() const { return lstDo->currentIndex(); }

std::string TfrmMain::StatusText() const { return S(lblStatus->text()); }

void TfrmMain::SetStatusText(const std::string& text) {
    lblStatus->setText(Q(text));
    // A result written there (counts, waits, undo) reaches a screen reader as the line's new name.
    QAccessibleEvent named(lblStatus, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void TfrmMain::SetProgress(int position) {
    // The load moves the bar once per record without returning to the event loop, and drawing every
    // step costs far more than reading the record. So the bar is drawn at most every 16 ms while it
    // moves, and always when it comes back to rest at 0; its value is always the one given.
    const bool draw = position == 0 || !FProgressDrawn.isValid() || FProgressDrawn.elapsed() >= 16;
    ProgressBar1->setUpdatesEnabled(draw);
    ProgressBar1->setValue(position);
    if (draw) {
        FProgressDrawn.start();
        // A bar already drawn at this value (a load starting at rest, or too short to have moved it on
        // the screen) is not drawn again.
        if (!ProgressBar1->isVisible()) {
            FProgressPainted = -1;
        } else if (position != FProgressPainted) {
            ProgressBar1->repaint();
            FProgressPainted = position;
        }
    }
}

void TfrmMain::ShowMessage(const std::string& text) {
    RestoreListPlace();
    TMessageBoxes::ShowMessage(this, Q(text));
}
