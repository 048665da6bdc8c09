// The dialog that sets up the window's sync.
#include "app/main/TSyncDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "app/main/THandlerGuard.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TXPMenu.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/caldav/Discovery.h"

namespace {

// Made at the first call and shared by SetHook and Ask; an empty function tests as false, which
// means no hook.
TSyncDialog::THook& Hook() {
    static TSyncDialog::THook hook;
    return hook;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

// The discovery's thread reports here; the dialog may be gone by then, so it looks under the lock.
struct TSyncDialog::TFinder {
    // Guards both fields below. The dialog and the running search each hold a shared pointer to
    // this object, so it outlives whichever ends first.
    std::mutex Mutex;
    TSyncDialog* Dialog = nullptr;
    bool Running = false;
};

TSyncDialog::TSyncDialog(QWidget* owner, const TSyncChoice& shown, bool officeXP)
    : QDialog(owner), FFinder(std::make_shared<TFinder>()) {
    FFinder->Dialog = this;
    setWindowTitle(QStringLiteral("Синхронизация"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed because every widget below is placed by absolute coordinates, with no
    // layout.
    setFixedSize(361, 209);
    // A window takes no font from its owner by itself: the dialog speaks in the main window's face.
    if (owner) setFont(owner->font());

    // The label comes by reference so that the member itself is set; the field must already exist,
    // since it becomes the label's buddy and takes its Alt letter. For y = 36 the label sits at
    // 39, level with the text of the field. The accessible name is the caption without its marks:
    // "&Адрес сервера:" becomes "Адрес сервера".
    const auto row = [this](QLabel*& label, const QString& caption, QWidget* field, int y) {
        label = new QLabel(caption, this);
        label->setGeometry(8, y + 3, 105, 13);
        label->setBuddy(field);
        field->setGeometry(120, y, 233, 21);
        field->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    };
    txtUrl = new QLineEdit(this);
    row(lblUrl, QStringLiteral("&Адрес сервера:"), txtUrl, 8);
    txtUrl->setPlaceholderText(QStringLiteral("https://"));
    txtUser = new QLineEdit(this);
    row(lblUser, QStringLiteral("&Пользователь:"), txtUser, 36);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    row(lblPassword, QStringLiteral("Паро&ль:"), txtPassword, 64);
    txtList = new QComboBox(this);
    txtList->setEditable(true);
    // Pressing Enter must not add the typed text to the lists the server offered.
    txtList->setInsertPolicy(QComboBox::NoInsert);
    row(lblList, QStringLiteral("Список &задач:"), txtList, 92);
    // The focus goes to the line edit inside an editable combo box, so it needs the name as well
    // as the box.
    txtList->lineEdit()->setAccessibleName(QStringLiteral("Список задач"));

    cmdFindLists = new QPushButton(QStringLiteral("&Найти списки"), this);
    cmdFindLists->setGeometry(120, 120, 105, 25);
    lblFound = new QLabel(this);
    lblFound->setGeometry(232, 120, 121, 25);
    lblFound->setWordWrap(true);

    cmdSync = new QPushButton(QStringLiteral("&Синхронизировать"), this);
    cmdSync->setGeometry(120, 176, 137, 25);
    cmdSync->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Закрыть"), this);
    cmdClose->setGeometry(264, 176, 89, 25);

    txtUrl->setText(Q(shown.Settings.Url));
    txtUser->setText(Q(shown.Settings.User));
    txtPassword->setText(Q(shown.Password));
    txtList->setEditText(Q(shown.Settings.List));

    connect(cmdFindLists, &QPushButton::clicked, this, [this] { THandlerGuard::Run(this, [this] { FindLists(); }); });
    connect(cmdSync, &QPushButton::clicked, this, [this] { THandlerGuard::Run(this, [this] { Synchronize(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    XPMenu1 = new TXPMenu(this);
    XPMenu1->SetXPContainers(officeXP ? TXPMenu::AllContainers : TXPContainers{0});
    XPMenu1->SetXPControls(officeXP ? TXPMenu::AllControls : TXPControls{0});
    XPMenu1->Activate();
}

// Waits only for the lock, not for the search. A search that ends later finds no dialog here and
// drops its answer.
TSyncDialog::~TSyncDialog() {
    std::lock_guard<std::mutex> lock(FFinder->Mutex);
    FFinder->Dialog = nullptr;
}

// The password is taken as typed, since spaces may belong to it; the other fields are trimmed. The
// list is the visible text, not the address kept with a picked item.
TSyncChoice TSyncDialog::Choice() const {
    TSyncChoice c;
    c.Settings.Url = S(txtUrl->text().trimmed());
    c.Settings.User = S(txtUser->text().trimmed());
    c.Settings.List = S(txtList->currentText().trimmed());
    c.Password = S(txtPassword->text());
    return c;
}

bool TSyncDialog::Finding() const {
    std::lock_guard<std::mutex> lock(FFinder->Mutex);
    return FFinder->Running;
}

// Checks the fields, marks the search as running and hands it to its own thread; the answer comes
// back through ShowLists. The list name may be empty here, as finding it is the purpose.
void TSyncDialog::FindLists() {
    const TSyncChoice c = Choice();
    if (c.Settings.Url.empty() || c.Settings.User.empty() || c.Password.empty()) {
        TMessageBoxes::ShowMessage(this, QString::fromUtf8(TaskMessages::SyncNeedsFields));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(FFinder->Mutex);
        if (FFinder->Running) return;
        FFinder->Running = true;
    }
    cmdFindLists->setEnabled(false);
    lblFound->setText(QString::fromUtf8(TaskMessages::SyncFindingLists));
    // Captures copies of the shared state and the choice, not the dialog, so the thread never
    // reads a widget and later typing does not change the request.
    const auto find = [finder = FFinder, c] {
        std::vector<caldav::TTaskListInfo> lists;
        caldav::TListAnswer found;
        // An exception leaving a thread's function would end the program, so it becomes a server
        // fault that ShowLists reports like the others.
        try {
            caldav::THttpClient client(c.Settings.User, c.Password);
            client.TimeoutSeconds = 30;
            found = caldav::DiscoverTaskLists(client, c.Settings.Url, lists);
        } catch (const std::exception& e) {
            found.Fault = caldav::lfServer;
            found.Detail = e.what();
        }
        std::lock_guard<std::mutex> lock(finder->Mutex);
        // Cleared even when the dialog is gone. ShowLists is only queued after this, so Finding()
        // can already say no a moment before the lists appear.
        finder->Running = false;
        if (!finder->Dialog) return;
        // Queued to the dialog: a call for a dialog destroyed meanwhile is dropped by Qt, and the dialog
        // cannot go while the lock is held, since its destructor takes it.
        QMetaObject::invokeMethod(
            finder->Dialog,
            [dialog = finder->Dialog, found, lists] {
                THandlerGuard::Run(dialog, [&] { dialog->ShowLists(found, lists); });
            },
            Qt::QueuedConnection);
    };
    try {
        // Detached, so closing the dialog does not have to wait for the server.
        std::thread(find).detach();
    } catch (...) {
        // Starting a thread can itself throw. No search will then clear the mark or enable the
        // button, so both are undone here before the error goes on to the click's guard.
        std::lock_guard<std::mutex> lock(FFinder->Mutex);
        FFinder->Running = false;
        cmdFindLists->setEnabled(true);
        throw;
    }
}

// Runs on the dialog's thread for success and failure alike, so the button is enabled again first.
// After a fault the offered lists and the typed name stay untouched.
void TSyncDialog::ShowLists(const caldav::TListAnswer& found, const std::vector<caldav::TTaskListInfo>& lists) {
    cmdFindLists->setEnabled(true);
    if (found.Fault != caldav::lfNone) {
        lblFound->clear();
        // When searching, a missing list means that the server offered none, so this fault gets
        // its own words.
        const char* words =
            found.Fault == caldav::lfNoSuchList ? TaskMessages::SyncNoLists : caldav::ListFaultWords(found.Fault);
        TMessageBoxes::ShowMessage(this, QString::fromUtf8(words));
        return;
    }
    // Kept because clearing and refilling the box also changes its edit text. A typed name is put
    // back even if the server does not offer it; an empty one becomes the first list's name, or
    // stays empty when there are no lists.
    const QString typed = txtList->currentText();
    txtList->clear();
    for (const caldav::TTaskListInfo& l : lists) txtList->addItem(Q(l.Name), Q(l.Url));
    txtList->setEditText(typed.isEmpty() && !lists.empty() ? Q(lists.front().Name) : typed);
    lblFound->setText(Q(TaskMessages::SyncListsFound(static_cast<int>(lists.size()))));
}

void TSyncDialog::Synchronize() {
    const TSyncChoice c = Choice();
    // The list name is not required: an empty one is passed on in the choice.
    if (c.Settings.Url.empty() || c.Settings.User.empty() || c.Password.empty()) {
        TMessageBoxes::ShowMessage(this, QString::fromUtf8(TaskMessages::SyncNeedsFields));
        return;
    }
    // Ends exec() in Ask, which then reads the fields; nothing is sent from here.
    accept();
}

// The dialog lives on the stack, so the choice is copied out before it is destroyed. With a hook
// set, exec() is never reached and the hook's answer is returned as it is.
std::optional<TSyncChoice> TSyncDialog::Ask(QWidget* owner, const TSyncChoice& shown, bool officeXP) {
    TSyncDialog dialog(owner, shown, officeXP);
    if (Hook()) return Hook()(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}

void TSyncDialog::SetHook(THook hook) { Hook() = std::move(hook); }
