#pragma once
// Keeps the open window on what Ordelin.dat holds while another program (ordelin in a terminal, a sync
// client, a restore) saves it, with no click. The folder is watched and not only the file, since sync
// clients put the new file in place by rename; a short pause lets a burst of changes settle. The
// window's own saves are told apart by the stamp the session keeps of the file it last read or wrote.
// The reload waits while an edit is in progress or a box is open, keeps the ticks, the selection and the
// scroll position where those tasks are still listed, and writes nothing. A copy of the database that a
// sync client leaves beside it reloads it too: the load merges the copy, and that merge's save is the one
// write. A copy the load could not merge is tried again only once it or the set of copies changes.
#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;
class QTreeWidget;
class QWidget;
class TTaskStore;

class TDatabaseWatcher : public QObject {
public:
    // Watches the folder of the store's database for the window's life; window is the guard's owner.
    TDatabaseWatcher(QWidget* window, QTreeWidget* list, TTaskStore& store);

    // The pause after the last change of the folder before the file is looked at.
    static constexpr int SettleMs = 250;

private:
    // Watches the current folder and the database in it (a file replaced by rename drops out of the watch).
    void Watch();
    void Settle();
    // Whether copies stand beside the database that no reload has tried yet.
    bool NewCopiesBeside();
    // Loads the database again and puts the list's ticks, selection and scroll position back.
    void Reload();

    QWidget* FWindow;
    QTreeWidget* FList;
    TTaskStore& FStore;
    QFileSystemWatcher* FWatcher;
    QTimer* FSettle;
    QStringList FTriedCopies;  // name, size and time of each copy the last reload met
};
