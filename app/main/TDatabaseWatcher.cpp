// The window's live reload of a database another program saved.
#include "app/main/TDatabaseWatcher.h"

#include "app/main/THandlerGuard.h"
#include "taskstore/TTaskStore.h"
#include "taskstore/merge/ConflictCopies.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

TDatabaseWatcher::TDatabaseWatcher(QWidget* window, QTreeWidget* list, TTaskStore& store)
    : QObject(window),
      FWindow(window),
      FList(list),
      FStore(store),
      FWatcher(new QFileSystemWatcher(this)),
      FSettle(new QTimer(this)) {
    FSettle->setSingleShot(true);
    FSettle->setInterval(SettleMs);
    connect(FSettle, &QTimer::timeout, this, [this] { Settle(); });
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { FSettle->start(); });
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { FSettle->start(); });
    Watch();
}

void TDatabaseWatcher::Watch() {
    const QFileInfo database(QString::fromStdString(TTaskStore::DatabasePath()));
    const QString folder = database.absolutePath();
    if (!FWatcher->directories().contains(folder)) {
        if (!FWatcher->directories().isEmpty()) FWatcher->removePaths(FWatcher->directories());
        FWatcher->addPath(folder);
    }
    const QString file = database.absoluteFilePath();
    if (database.exists() && !FWatcher->files().contains(file)) {
        if (!FWatcher->files().isEmpty()) FWatcher->removePaths(FWatcher->files());
        FWatcher->addPath(file);
    }
}

void TDatabaseWatcher::Settle() {
    Watch();
    // An edit, a box or a menu is the user's: the reload waits until it is over. A caption being edited
    // is a line editor inside the list holding the focus.
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && focus != FList && FList->isAncestorOf(focus);
    if (editing || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        FSettle->start();
        return;
    }
    if (!FStore.Loaded()) return;
    const bool copies = NewCopiesBeside();
    if (!copies && !FStore.ChangedOutside()) return;
    Reload();
}

bool TDatabaseWatcher::NewCopiesBeside() {
    QStringList found;
    try {
        for (const std::string& copy : FindConflictCopies(TTaskStore::DatabasePath())) {
            const QFileInfo info(QString::fromStdString(copy));
            found << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ') +
                         QString::number(info.lastModified().toMSecsSinceEpoch());
        }
    } catch (const std::exception&) {
        return false;  // a folder that cannot be read: the next load says so
    }
    // A copy the merge left in place (its save refused) would otherwise reload on every change of the folder.
    if (found == FTriedCopies) return false;
    FTriedCopies = found;
    return !found.isEmpty();
}

void TDatabaseWatcher::Reload() {
    QStringList ticked;
    QString selected;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FList->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) ticked << item->text(0);
    }
    if (const QTreeWidgetItem* current = FList->currentItem()) selected = current->text(0);
    const bool wasSelected = FList->currentItem() && FList->currentItem()->isSelected();
    const int scroll = FList->verticalScrollBar()->value();

    THandlerGuard::Run(FWindow, [this] { FStore.LoadDatabase(TTaskStore::DatabasePath()); });

    // Tasks are known by their lines: each tick goes back to one line of that caption.
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FList->topLevelItem(i);
        if (ticked.removeOne(item->text(0))) item->setCheckState(0, Qt::Checked);
    }
    if (!selected.isEmpty()) {
        const QList<QTreeWidgetItem*> found = FList->findItems(selected, Qt::MatchExactly);
        if (!found.isEmpty()) {
            FList->setCurrentItem(found.first());
            found.first()->setSelected(wasSelected);
        }
    }
    FList->verticalScrollBar()->setValue(scroll);
}
