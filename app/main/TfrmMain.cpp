#include "app/main/TfrmMain.h"

#include "app/about/ApplicationIcon.h"
#include "app/about/HelpAndSite.h"
#include "app/about/TfrmAbout.h"
#include "app/main/FormReferences.h"
#include "app/main/THandlerGuard.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TProgramBox.h"
#include "app/main/TRestoreDialog.h"
#include "app/main/TTaskListDelegate.h"
#include "app/main/TTransferDialogs.h"
#include "app/main/TXPMenu.h"
#include "taskstore/TaskMessages.h"
#include "platform/SettingsRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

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

// The window's face is laid out for "MS Sans Serif"; where it is missing, take a face of about its
// width, so that the captions fit the sizes of the layout.
void AddFontSubstitutes() {
    static const bool added = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial")});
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
    // Every save keeps the database it replaces in Ordelin.versions beside it.
    FStore.OnBeforeReplace = TVersionStore::KeepBeforeReplace();
    CreatePages();
    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setGeometry(8, 264, 449, 17);
    ProgressBar1->setRange(0, 999);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    CreateMainMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(PagePanel1, txtName);
    setTabOrder(txtName, cmdConnect);
    setTabOrder(cmdConnect, txtPass);
    setTabOrder(txtPass, cmdDelete);
    setTabOrder(cmdDelete, lstText);
    setTabOrder(lstText, lstDo);
    setTabOrder(lstDo, txtTo);
    setTabOrder(txtTo, txtText);
    setTabOrder(txtText, cmdAdd);

    XPMenu1 = new TXPMenu(this);
    XPMenu1->Activate();
    ConnectEvents();
}

TfrmMain::~TfrmMain() = default;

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
    PagePanel1->addTab(TabSheet1, QStringLiteral("Подключение"));

    lblName = new QLabel(QStringLiteral("Программа:"), TabSheet1);
    PlaceLabel(lblName, 32, 24, 62, 13);
    txtName = MakeProgramBox(TabSheet1);
    FNameBox = std::make_unique<TProgramBox>(txtName);

    lblPass = new QLabel(QStringLiteral("Пароль:"), TabSheet1);
    PlaceLabel(lblPass, 32, 56, 41, 13);
    lblPass->hide();
    txtPass = new QLineEdit(TabSheet1);
    txtPass->setGeometry(152, 56, 241, 21);
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->hide();

    cmdConnect = MakeButton(TabSheet1, QStringLiteral("Открыть задания"), TImageList::bpNotebook);
    cmdConnect->setGeometry(152, 96, 129, 21);

    lblStatus = new QLabel(TabSheet1);
    lblStatus->setGeometry(8, 152, 425, 13);
    lblStatus->setAlignment(Qt::AlignCenter);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
}

void TfrmMain::CreateTasksPage() {
    TabSheet2 = new QWidget;
    PagePanel1->addTab(TabSheet2, QStringLiteral("ToDo"));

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
    // The caption is edited in place as in a list view: a click on the selected item, or F2.
    lstText->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    lstText->setItemDelegate(new TTaskListDelegate(
        [this](int row, std::string& caption) { return EditTaskCaption(row, caption); }, lstText));
    lstText->viewport()->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("Выделенные элементы:"), TabSheet2);
    PlaceLabel(Label1, 8, 184, 122, 13);

    lstDo = new QComboBox(TabSheet2);
    lstDo->setGeometry(144, 184, 169, 22);
    lstDo->setEditable(false);
    lstDo->setIconSize(QSize(TImageList::Width, TImageList::Height));
    lstDo->setMaxVisibleItems(8);
    const struct {
        const char* Caption;
        int Image;
    } actions[] = {
        {"пометить как активные", TImageList::iiNotebook}, {"пометить как важные", TImageList::iiBulb},
        {"пометить как выполненные", TImageList::iiTick},  {"пометить как отмененные", TImageList::iiCross},
        {"удалить из базы", TImageList::iiDustbin},
    };
    for (const auto& action : actions) lstDo->addItem(ImageList1.Icon(action.Image), QString::fromUtf8(action.Caption));

    cmdDelete = MakeButton(TabSheet2, QStringLiteral("Применить"), TImageList::bpRedTick);
    cmdDelete->setGeometry(328, 184, 105, 21);
}

void TfrmMain::CreateAddPage() {
    TabSheet3 = new QWidget;
    PagePanel1->addTab(TabSheet3, QStringLiteral("Добавить"));

    lblTo = new QLabel(QStringLiteral("Программа:"), TabSheet3);
    PlaceLabel(lblTo, 32, 24, 62, 13);
    txtTo = MakeProgramBox(TabSheet3);
    FToBox = std::make_unique<TProgramBox>(txtTo);

    lblText = new QLabel(QStringLiteral("Что сделать:"), TabSheet3);
    PlaceLabel(lblText, 32, 56, 66, 13);
    txtText = new QPlainTextEdit(TabSheet3);
    txtText->setGeometry(152, 56, 241, 113);
    txtText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtText->setTabChangesFocus(true);

    cmdAdd = MakeButton(TabSheet3, QStringLiteral("Добавить в базу"), TImageList::bpEnvelope);
    cmdAdd->setGeometry(144, 184, 145, 25);
}

void TfrmMain::CreateMainMenu() {
    MainMenu1 = menuBar();

    N1 = MainMenu1->addMenu(QStringLiteral("Подключение"));
    mnuConnect = N1->addAction(ImageList1.Icon(TImageList::iiNotebook), QStringLiteral("Подключиться"));
    mnuExport = N1->addAction(QStringLiteral("Экспорт…"));
    mnuImport = N1->addAction(QStringLiteral("Импорт…"));
    N3 = N1->addSeparator();
    mnuExit = N1->addAction(ImageList1.Icon(TImageList::iiCross), QStringLiteral("Выход"));
    mnuRestoreVersion = new QAction(QStringLiteral("Восстановить версию…"), N1);
    N1->insertAction(N3, mnuRestoreVersion);

    mnuEdit = MainMenu1->addMenu(QStringLiteral("Правка"));
    mnuUndo = mnuEdit->addAction(QString::fromUtf8(TaskMessages::Undo));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = mnuEdit->addAction(QString::fromUtf8(TaskMessages::Redo));
    mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* item : {mnuUndo, mnuRedo}) item->setEnabled(false);

    N2 = MainMenu1->addMenu(QStringLiteral("Стиль"));
    XP1 = N2->addAction(QStringLiteral("Обычный"));
    OfficeXP1 = N2->addAction(QStringLiteral("Office XP"));
    auto* styles = new QActionGroup(N2);
    styles->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* item : {XP1, OfficeXP1}) {
        item->setCheckable(true);
        styles->addAction(item);
    }
    XP1->setChecked(true);

    N5 = MainMenu1->addMenu(QStringLiteral("Справка"));
    N6 = N5->addAction(ImageList1.Icon(TImageList::iiBook), QStringLiteral("Справка"));
    N7 = N5->addAction(ImageList1.Icon(TImageList::iiGlobe), QStringLiteral("Сайт программы"));
    N4 = N5->addSeparator();
    mnuAbout = N5->addAction(ImageList1.Icon(TImageList::iiBulb), QStringLiteral("О программе"));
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
    connect(cmdConnect, &QPushButton::clicked, this, guarded(&TfrmMain::cmdConnectClick));
    connect(cmdAdd, &QPushButton::clicked, this, guarded(&TfrmMain::cmdAddClick));
    connect(cmdDelete, &QPushButton::clicked, this, guarded(&TfrmMain::cmdDeleteClick));
    connect(mnuUndo, &QAction::triggered, this, guarded(&TfrmMain::mnuUndoClick));
    connect(mnuRedo, &QAction::triggered, this, guarded(&TfrmMain::mnuRedoClick));
    connect(mnuRestoreVersion, &QAction::triggered, this, guarded(&TfrmMain::mnuRestoreVersionClick));
    FStore.OnHistoryChanged = [this] { UpdateHistoryItems(); };
    // The text fields have an undo of their own for typing (still in their context menus); the
    // window's keys undo the database's changes on every page.
    // An editable combo box hands the key to its line edit itself, so the box is watched as well.
    for (QWidget* field :
         {static_cast<QWidget*>(txtName), static_cast<QWidget*>(txtName->lineEdit()), static_cast<QWidget*>(txtTo),
          static_cast<QWidget*>(txtTo->lineEdit()), static_cast<QWidget*>(txtText), static_cast<QWidget*>(txtPass)})
        field->installEventFilter(this);
}

bool TfrmMain::RunGuarded(void (TfrmMain::*handler)()) {
    return THandlerGuard::Run(this, [this, handler] { (this->*handler)(); });
}

bool TfrmMain::IsHistoryKey(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* item : {mnuUndo, mnuRedo})
        for (const QKeySequence& shortcut : item->shortcuts())
            if (shortcut == pressed) return true;
    return false;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Left unaccepted, the key goes on to the window's shortcut instead of the field's own undo.
    if (event->type() == QEvent::ShortcutOverride && watched != lstText->viewport() &&
        IsHistoryKey(*static_cast<QKeyEvent*>(event)))
        return true;
    // A double click anywhere in the task list, on an item or not, is the list's double click.
    if (watched == lstText->viewport() && event->type() == QEvent::MouseButtonDblClick)
        RunGuarded(&TfrmMain::lstTextDblClick);
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent* event) {
    if (!FCentred) {
        FCentred = true;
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

void TfrmMain::cmdDeleteClick() { FStore.cmdDeleteClick(); }

void TfrmMain::lstTextDblClick() { FStore.lstTextDblClick(); }

void TfrmMain::lstTextEdited(QTreeWidgetItem* Item, std::string& S) {
    FStore.lstTextEdited(lstText->indexOfTopLevelItem(Item), S);
}

bool TfrmMain::EditTaskCaption(int row, std::string& caption) {
    QTreeWidgetItem* item = lstText->topLevelItem(row);
    if (!item) return false;
    return THandlerGuard::Run(this, [&] { lstTextEdited(item, caption); });
}

void TfrmMain::mnuUndoClick() { FStore.Undo(); }

void TfrmMain::mnuRedoClick() { FStore.Redo(); }

void TfrmMain::mnuRestoreVersionClick() {
    const auto versions = FStore.KeptVersions();
    if (!versions) return;
    const std::string name = TRestoreDialog::Choose(this, *versions, FOfficeXPMarked);
    if (!name.empty()) FStore.RestoreVersion(name);
}

void TfrmMain::UpdateHistoryItems() {
    mnuUndo->setText(Q(FStore.UndoCaption()));
    mnuRedo->setText(Q(FStore.RedoCaption()));
    mnuUndo->setEnabled(FStore.CanUndo());
    mnuRedo->setEnabled(FStore.CanRedo());
}

void TfrmMain::XP1Click() { ApplyStyle(false); }

void TfrmMain::OfficeXP1Click() { ApplyStyle(true); }

void TfrmMain::ApplyStyle(bool officeXP) {
    if (!FRegistry) FRegistry = std::make_unique<TSettingsRegistry>();
    FRegistry->OpenKey(kOrdelinSettingsKey, true);
    FRegistry->WriteInteger(kOfficeXPStyleValue, officeXP ? 1 : 0);
    FRegistry->CloseKey();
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

void TfrmMain::N6Click() { OpenHelpFile(this); }

void TfrmMain::N7Click() { OpenMakerSite(this); }

void TfrmMain::FormCreate() {
    // 1. One registry accessor for the whole run.
    FRegistry = std::make_unique<TSettingsRegistry>();

    // 2. The saved style; a missing or malformed value, or a failing style command, means "Обычный".
    try {
        FRegistry->OpenKey(kOrdelinSettingsKey, false);
        const std::int32_t officeXP = FRegistry->ReadInteger(kOfficeXPStyleValue);
        FRegistry->CloseKey();
        if (officeXP != 0)
            OfficeXP1Click();
        else
            XP1Click();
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
    auto* item = new QTreeWidgetItem(lstText);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    item->setText(0, Q(caption));
    item->setCheckState(0, Qt::Unchecked);
    item->setIcon(0, ImageList1.StatusIcon(imageIndex));
}

int TfrmMain::TaskListWidth() const { return lstText->width(); }

void TfrmMain::SetTaskColumnWidth(int width) { lstText->setColumnWidth(0, width); }

int TfrmMain::ActionIndex() const { return lstDo->currentIndex(); }

std::string TfrmMain::StatusText() const { return S(lblStatus->text()); }

void TfrmMain::SetStatusText(const std::string& text) { lblStatus->setText(Q(text)); }

void TfrmMain::SetProgress(int position) {
    // The load moves the bar once per record without returning to the event loop, and drawing every
    // step costs far more than reading the record. So the bar is drawn at most every 16 ms while it
    // moves, and always when it comes back to rest at 0; its value is always the one given.
    const bool draw = position == 0 || !FProgressDrawn.isValid() || FProgressDrawn.elapsed() >= 16;
    ProgressBar1->setUpdatesEnabled(draw);
    ProgressBar1->setValue(position);
    if (draw) {
        FProgressDrawn.start();
        if (ProgressBar1->isVisible()) ProgressBar1->repaint();
    }
}

void TfrmMain::ShowMessage(const std::string& text) { TMessageBoxes::ShowMessage(this, Q(text)); }
