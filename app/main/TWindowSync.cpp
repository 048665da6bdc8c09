// The window's manual and automatic sync.
#include "app/main/TWindowSync.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <exception>
#include <mutex>

#include "app/main/THandlerGuard.h"
#include "app/main/TMessageBoxes.h"
#include "app/main/TSyncDialog.h"
#include "platform/secrets/TSecretStore.h"
#include "taskstore/ITaskView.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/TaskSlots.h"

using ordelin::platform::TSecretOutcome;

struct TWindowSync::TPostTarget {
    std::mutex Mutex;
    QObject* Target = nullptr;
};

TWindowSync::TWindowSync(QWidget* window, ITaskView& view, TTaskStore& store, QTreeWidget* list,
                         std::function<bool()> officeXP)
    : QObject(window),
      FWindow(window),
      FView(view),
      FStore(store),
      FList(list),
      FOfficeXP(std::move(officeXP)),
      FSettings(caldav::LoadSyncSettings()),
      FAfterSave(new QTimer(this)),
      FEvery(new QTimer(this)),
      FRetry(new QTimer(this)),
      FTarget(std::make_shared<TPostTarget>()) {
    FTarget->Target = this;
    // Queued to this object under the lock: the destructor clears the target under it first, and Qt drops
    // what is still queued for an object it destroys.
    FWorker = std::make_unique<caldav::TBackgroundSync>([target = FTarget](std::function<void()> work) {
        std::lock_guard<std::mutex> lock(target->Mutex);
        if (target->Target) QMetaObject::invokeMethod(target->Target, std::move(work), Qt::QueuedConnection);
    });
    FAfterSave->setSingleShot(true);
    FRetry->setSingleShot(true);
    for (QTimer* timer : {FAfterSave, FRetry, FEvery}) connect(timer, &QTimer::timeout, this, [this] { Automatic(); });
    FEvery->start(EveryMs);
}

TWindowSync::~TWindowSync() {
    {
        std::lock_guard<std::mutex> lock(FTarget->Mutex);
        FTarget->Target = nullptr;
    }
    // Any save asked from now on is refused; a bounded wait for the current request.
    FWorker.reset();
}

void TWindowSync::Automatic() {
    // Not through the handler guard, which would make the sync see a handler running and wait forever;
    // what fails here (memory, a thread not started) goes where an automatic sync says everything.
    try {
        SyncNow(false);
    } catch (const std::exception& e) {
        FView.SetStatusText(e.what());
    } catch (...) {
    }
}

bool TWindowSync::SetUp() const { return !FSettings.Url.empty() && !FSettings.User.empty(); }

bool TWindowSync::Pending() const { return FAfterSave->isActive() || FRetry->isActive(); }

void TWindowSync::LookUpPassword() {
    if (FPasswordLookedUp || !FPassword.empty() || !SetUp()) return;
    FPasswordLookedUp = true;
    const ordelin::platform::TSecretLookup found = ordelin::platform::LookupPassword(FSettings.Url, FSettings.User);
    if (found.Outcome == TSecretOutcome::Found) {
        FPassword = found.Secret;
        FPasswordStored = true;
    }
}

void TWindowSync::StorePassword() {
    if (FPasswordStored || FPassword.empty()) return;
    std::string detail;
    const TSecretOutcome stored = ordelin::platform::StorePassword(FSettings.Url, FSettings.User, FPassword, &detail);
    if (stored == TSecretOutcome::Found) {
        FPasswordStored = true;
        return;
    }
    // Kept in memory for this run; said once, in the status line after the sync's result.
    if (FPasswordToldNotKept) return;
    FPasswordToldNotKept = true;
    const std::string why = stored == TSecretOutcome::NoService ? std::string(TaskMessages::SyncPasswordNotKept)
                                                                : TaskMessages::SyncPasswordStoreFailed(detail);
    FView.SetStatusText(FView.StatusText() + ". " + why);
}

void TWindowSync::mnuSyncClick() {
    LookUpPassword();
    const std::optional<TSyncChoice> chosen =
        TSyncDialog::Ask(FWindow, TSyncChoice{FSettings, FPassword}, FOfficeXP && FOfficeXP());
    if (!chosen) return;
    const bool otherAccount = chosen->Settings.Url != FSettings.Url || chosen->Settings.User != FSettings.User;
    if (otherAccount || chosen->Password != FPassword) FPasswordStored = false;
    FSettings = chosen->Settings;
    FPassword = chosen->Password;
    if (!caldav::SaveSyncSettings(FSettings))
        FView.ShowMessage(std::string(TaskMessages::CannotOpenFile) + ": " + caldav::SyncSettingsPath());
    if (SyncNow(true)) return;
    if (Running())
        FManualNext = true;
    else if (!FStore.Loaded())
        FView.ShowMessage(TaskMessages::NotLoaded);
}

void TWindowSync::WindowSaved() {
    if (FSaving || !SetUp()) return;
    FAfterSave->start(AfterSaveDelayMs);
}

bool TWindowSync::UserBusy() const {
    // A caption being edited is a line editor inside the list holding the focus; a box, a dialog or a
    // menu is the user's too, and a handler may be in the middle of a save (its waits draw the window).
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && focus != FList && FList->isAncestorOf(focus);
    return editing || THandlerGuard::Busy() || QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

bool TWindowSync::SyncNow(bool manual, bool yes) {
    if (!manual && !Running()) {
        // A setup made with `ordelin sync setup` while the window is open serves the window too.
        const caldav::TSyncSettings stored = caldav::LoadSyncSettings();
        if (!stored.Url.empty() &&
            (stored.Url != FSettings.Url || stored.User != FSettings.User || stored.List != FSettings.List)) {
            FSettings = stored;
            FPassword.clear();
            FPasswordLookedUp = FPasswordStored = false;
        }
        LookUpPassword();
    }
    if (!SetUp()) return false;
    if (FPassword.empty() || Running() || !FStore.Loaded()) return false;
    // A database that cannot be saved now would only be read against the server again and again.
    if (!manual && !FStore.Writable()) return false;
    if (!manual && UserBusy()) {
        FRetry->start(RetryDelayMs);
        return false;
    }
    FAfterSave->stop();
    FRetry->stop();
    auto job = std::make_unique<caldav::TSyncJob>();
    job->Url = FSettings.Url;
    job->User = FSettings.User;
    job->Password = FPassword;
    job->List = FSettings.List;
    job->DatabasePath = TTaskStore::DatabasePath();
    job->Yes = yes;
    job->Table = TaskSlots;
    const auto from = std::make_shared<TTableImage>(ImageOfTable(TaskSlots));
    FRefused = false;
    const bool started = FWorker->Start(
        std::move(job), [this, from](const TTaskSlots& synced) { return SaveSynced(*from, synced); },
        [this, manual](const caldav::TSyncReport& report) {
            THandlerGuard::Run(FWindow, [&] { Finished(report, manual); });
        });
    if (started) FView.SetStatusText(TaskMessages::SyncRunning);
    return started;
}

bool TWindowSync::SaveSynced(const TTableImage& from, const TTaskSlots& synced) {
    if (UserBusy()) {
        FRefused = true;
        return false;
    }
    TTaskStore::TSyncSave saved = TTaskStore::TSyncSave::Failed;
    FSaving = true;
    THandlerGuard::Run(FWindow, [&] { saved = FStore.SaveSyncedTable(from, synced); });
    FSaving = false;
    // Moved: the window has not caught up with the file yet, or the user changed the table meanwhile.
    FRefused = saved == TTaskStore::TSyncSave::Moved;
    return saved == TTaskStore::TSyncSave::Saved;
}

void TWindowSync::Tell(const std::string& text, bool box) {
    FView.SetStatusText(text);
    if (box) FView.ShowMessage(text);
}

void TWindowSync::Finished(const caldav::TSyncReport& r, bool manual) {
    std::string text;
    switch (r.Outcome) {
    case caldav::soDone:
        text = TaskMessages::SyncSummary(r.LocalAdded, r.LocalChanged, r.LocalDeleted, r.ServerAdded, r.ServerChanged,
                                         r.ServerDeleted);
        break;
    case caldav::soListFault:
        text = r.ListFault == caldav::lfNoSuchList ? TaskMessages::SyncNoSuchListWindow
                                                   : caldav::ListFaultWords(r.ListFault);
        if (!r.Detail.empty()) text += " (" + r.Detail + ")";
        break;
    case caldav::soNeedsYes: text = TaskMessages::SyncDeletesWait(r.LocalDeleted, r.ServerDeleted); break;
    case caldav::soNotSaved: text = FRefused ? TaskMessages::SyncPostponed : TaskMessages::SyncNotSaved; break;
    case caldav::soStateFault: text = std::string(TaskMessages::SyncStateUnreadable) + " (" + r.Detail + ")"; break;
    case caldav::soUnfinished:
        text = std::string(TaskMessages::SyncUnfinished) + " (" + caldav::ListFaultWords(r.ListFault) +
               (r.Detail.empty() ? "" : ", " + r.Detail) + ")";
        break;
    }
    for (const std::string& name : r.NotTransferred)
        text += "; " + std::string(TaskMessages::SyncNotTransferred) + name;
    for (const std::string& name : r.KeptOverDelete)
        text += "; " + std::string(TaskMessages::SyncKeptOverDelete) + name;

    const bool refused = r.Outcome == caldav::soNotSaved && FRefused;
    FRefused = false;
    // A manual sync's failure and what could not be transferred are worth a box; an automatic one, the
    // delete guard's question and a save held back write the status line only, where a screen reader
    // hears them too.
    const bool box = manual && r.Outcome != caldav::soNeedsYes && !refused &&
                     (r.Outcome != caldav::soDone || !r.NotTransferred.empty());
    Tell(text, box);
    if (r.Outcome == caldav::soDone) StorePassword();
    if (OnFinished) OnFinished(r);

    if (r.Outcome == caldav::soNeedsYes && manual) {
        if (TMessageBoxes::Ask(FWindow,
                               QString::fromStdString(TaskMessages::SyncAskDeletes(r.LocalDeleted, r.ServerDeleted))))
            SyncNow(true, true);
    } else if (FManualNext) {
        FManualNext = false;
        SyncNow(true);
    } else if (refused) {
        FRetry->start(RetryDelayMs);
    }
}
