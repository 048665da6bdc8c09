#pragma once
// The window's side of the CalDAV sync: "Подключение" → "Синхронизация…" (the dialog, then a sync), and
// the sync by itself once one is set up and a password is known: a few seconds after each of the
// window's own saves and every few minutes. Each runs in the background (caldav::TBackgroundSync) on a
// copy of the table; its save comes back to the window's thread and goes through the window's store as
// one undo step, refused while an edit is open, a box or a handler is running, or the table moved on
// since the copy: then the server stays as it was and the sync is tried again shortly.
// The delete guard: a manual sync asks with a box (the counts; Yes syncs again allowing them); an
// automatic one deletes nothing, says so in the status line and leaves the question to the next manual
// sync. The password comes from the desktop's secret service where there is one, is stored there after
// a sync that worked, and otherwise lives in memory for this run only.
#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "app/main/IWindowSync.h"
#include "taskstore/TTaskHistory.h"
#include "taskstore/caldav/TBackgroundSync.h"
#include "taskstore/caldav/TSyncSettings.h"

class QTimer;

class TWindowSync : public QObject, public IWindowSync {
    Q_OBJECT

public:
    // list: the task list whose in-place editor counts as an edit; officeXP: the window's drawing.
    TWindowSync(QWidget* window, ITaskView& view, TTaskStore& store, QTreeWidget* list, std::function<bool()> officeXP);
    ~TWindowSync() override;

    void mnuSyncClick() override;
    void WindowSaved() override;
    bool SyncNow(bool manual, bool yes = false) override;
    bool Running() const override { return FWorker->Running(); }
    bool Pending() const override;

    // For the tests: what a sync came to (on the window's thread).
    std::function<void(const caldav::TSyncReport&)> OnFinished;

private:
    // A timer's sync.
    void Automatic();
    bool SetUp() const;
    // The password from the secret service, asked once per run while none is known.
    void LookUpPassword();
    void StorePassword();
    // Whether the user is in the middle of something a sync must not cut into.
    bool UserBusy() const;
    bool SaveSynced(const TTableImage& from, const TTaskSlots& synced);
    void Finished(const caldav::TSyncReport& report, bool manual);
    void Tell(const std::string& text, bool box);

    QWidget* FWindow;
    ITaskView& FView;
    TTaskStore& FStore;
    QTreeWidget* FList;
    std::function<bool()> FOfficeXP;
    caldav::TSyncSettings FSettings;
    std::string FPassword;
    bool FPasswordLookedUp = false;
    bool FPasswordStored = false;  // the secret service holds FPassword
    bool FPasswordToldNotKept = false;
    bool FRefused = false;     // the running sync's save was held back: try again soon
    bool FSaving = false;      // the sync's own save, which is no save of the window's to follow
    bool FManualNext = false;  // the user asked while a sync ran: the dialog's settings go next
    QTimer* FAfterSave;
    QTimer* FEvery;
    QTimer* FRetry;
    // The worker's posts reach this object while it lives, and are dropped after.
    struct TPostTarget;
    std::shared_ptr<TPostTarget> FTarget;
    std::unique_ptr<caldav::TBackgroundSync> FWorker;
};
