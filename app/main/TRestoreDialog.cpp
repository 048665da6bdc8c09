// The dialog that chooses a kept version to restore.
#include "app/main/TRestoreDialog.h"

#include "app/main/TXPMenu.h"
#include "taskstore/TaskMessages.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// One hook for the whole process, created on first use; SetHook writes it through this reference
// and Choose reads it.
TRestoreDialog::THook& Hook() {
    static TRestoreDialog::THook hook;
    return hook;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TRestoreDialog::TRestoreDialog(QWidget* owner, const std::vector<TVersionInfo>& versions, bool officeXP)
    : QDialog(owner), FVersions(versions) {
    setWindowTitle(QStringLiteral("Восстановить версию"));
    // CustomizeWindowHint drops the default decorations, so just the title and the close button
    // named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The positions below are fixed pixels worked out for this size: the list spans 8 to 313 and
    // the buttons end at 313 by 225, which leaves a margin of 8 on the right and at the bottom.
    setFixedSize(321, 233);
    // A window takes no font from its owner by itself: the dialog speaks in the main window's face.
    if (owner) setFont(owner->font());

    lblVersions = new QLabel(this);
    lblVersions->setGeometry(8, 8, 305, 13);
    lblVersions->setText(versions.empty() ? QString::fromUtf8(TaskMessages::NoVersions)
                                          : QStringLiteral("Сохраненные версии, новые сверху:"));

    lstVersions = new QTreeWidget(this);
    lstVersions->setGeometry(8, 28, 305, 161);
    lstVersions->setColumnCount(3);
    lstVersions->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Заданий")});
    lstVersions->setRootIsDecorated(false);
    lstVersions->setItemsExpandable(false);
    lstVersions->setUniformRowHeights(true);
    lstVersions->setSelectionMode(QAbstractItemView::SingleSelection);
    lstVersions->header()->setSectionsMovable(false);
    // The first two columns take 175 of the 305 pixels; the last one stretches over what is left.
    lstVersions->setColumnWidth(0, 95);
    lstVersions->setColumnWidth(1, 80);
    lstVersions->setAccessibleName(QStringLiteral("Сохраненные версии"));
    for (const TVersionInfo& version : versions) {
        // Creating the item with the list as parent appends it and hands it to the list, so the
        // rows keep the order of the vector.
        auto* item = new QTreeWidgetItem(lstVersions);
        item->setText(0, Q(version.Stamp.DateText()));
        item->setText(1, Q(version.Stamp.TimeText()));
        item->setText(
            2, version.Damaged ? QString::fromUtf8(TaskMessages::VersionDamaged) : QString::number(version.TaskCount));
        // The name travels with the row unseen; Chosen reads it back from here, so the visible
        // texts can change freely.
        item->setData(0, Qt::UserRole, Q(version.Name()));
        // A damaged version is there to be seen, not chosen.
        item->setFlags(version.Damaged ? Qt::NoItemFlags : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }

    cmdRestore = new QPushButton(QStringLiteral("Восстановить"), this);
    cmdRestore->setGeometry(128, 200, 89, 25);
    cmdRestore->setDefault(true);
    // Nothing is selected yet. SelectionChanged enables the button once a row with a name is
    // picked.
    cmdRestore->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setGeometry(224, 200, 89, 25);

    connect(lstVersions, &QTreeWidget::itemSelectionChanged, this, &TRestoreDialog::SelectionChanged);
    // A double click accepts at once, but not when no usable version is selected.
    connect(lstVersions, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!Chosen().empty()) accept();
    });
    connect(cmdRestore, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    XPMenu1 = new TXPMenu(this);
    XPMenu1->SetXPContainers(officeXP ? TXPMenu::AllContainers : TXPContainers{0});
    XPMenu1->SetXPControls(officeXP ? TXPMenu::AllControls : TXPControls{0});
    XPMenu1->Activate();
}

void TRestoreDialog::SelectionChanged() { cmdRestore->setEnabled(!Chosen().empty()); }

std::string TRestoreDialog::Chosen() const {
    const QList<QTreeWidgetItem*> selected = lstVersions->selectedItems();
    // Empty stands for no choice, so a disabled row counts as none even if it is somehow selected.
    if (selected.isEmpty() || !(selected.first()->flags() & Qt::ItemIsEnabled)) return {};
    return selected.first()->data(0, Qt::UserRole).toString().toStdString();
}

std::string TRestoreDialog::Choose(QWidget* owner, const std::vector<TVersionInfo>& versions, bool officeXP) {
    TRestoreDialog dialog(owner, versions, officeXP);
    if (Hook()) return Hook()(dialog);
    // The result is checked first because a cancelled dialog can still have a row selected, which
    // Chosen would report.
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : std::string();
}

void TRestoreDialog::SetHook(THook hook) { Hook() = std::move(hook); }
