#pragma once
// The small dialog of "Восстановить версию…": the kept versions of the database, newest first, with the
// date, the time and the number of tasks of each; a damaged version is shown as damaged and cannot be
// chosen. It only chooses: the restore itself is the task store's.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "taskstore/TVersionStore.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class TXPMenu;

class TRestoreDialog : public QDialog {
    Q_OBJECT

public:
    // Drawn like the window that opens it: flat in the Office XP style, the system's look otherwise.
    TRestoreDialog(QWidget* owner, const std::vector<TVersionInfo>& versions, bool officeXP);

    // The name of the version chosen, or empty when none is.
    std::string Chosen() const;

    QLabel* lblVersions = nullptr;
    QTreeWidget* lstVersions = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdCancel = nullptr;
    TXPMenu* XPMenu1 = nullptr;

    // Shows the dialog modally and returns the version chosen, or empty for a cancel.
    static std::string Choose(QWidget* owner, const std::vector<TVersionInfo>& versions, bool officeXP);
    // While set, the dialog is built and handed to the hook instead of being shown; the hook's answer is
    // the choice. Tests answer here. An empty hook shows the dialog again.
    using THook = std::function<std::string(TRestoreDialog& dialog)>;
    static void SetHook(THook hook);

private:
    void SelectionChanged();

    std::vector<TVersionInfo> FVersions;
};
