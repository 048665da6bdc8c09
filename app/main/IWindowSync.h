#pragma once
// What the window knows of its CalDAV sync, which lives in a module of its own (with libcurl, libical,
// libxml2 and libsecret behind it) loaded only once the user opens "Синхронизация…" or a sync is set up:
// most users never set one up, and the start stays as quick as the window without it.
#include <functional>

class QTreeWidget;
class QWidget;
class ITaskView;
class TTaskStore;

class IWindowSync {
public:
    virtual ~IWindowSync() = default;

    // The menu item: the dialog, its settings stored, then a sync.
    virtual void mnuSyncClick() = 0;
    // The window saved a change of its own: a sync follows once the saves settle.
    virtual void WindowSaved() = 0;
    // A sync now, when one is set up, a password known and none running; false otherwise. manual: the
    // user asked (errors in a box too, the delete guard asks).
    virtual bool SyncNow(bool manual, bool yes = false) = 0;
    virtual bool Running() const = 0;
    // Whether an automatic sync waits (after a save, a refused save or an edit).
    virtual bool Pending() const = 0;

    static constexpr int AfterSaveMs = 3000;       // the saves of a burst of clicks make one sync
    static constexpr int EveryMs = 5 * 60 * 1000;  // while the window is open
    static constexpr int RetryMs = 1000;           // while an edit or a box holds a sync back

    // For the tests: the delays above.
    int AfterSaveDelayMs = AfterSaveMs;
    int RetryDelayMs = RetryMs;
};

// What the module makes the sync of: list is the task list whose in-place editor counts as an edit,
// officeXP the window's drawing.
using TWindowSyncFactory = IWindowSync* (*)(QWidget* window, ITaskView& view, TTaskStore& store, QTreeWidget* list,
                                            std::function<bool()> officeXP);
