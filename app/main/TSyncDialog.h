#pragma once
// The small dialog of "Синхронизация…": the server's address, the user, the password (never shown) and
// the task list, typed or picked from the lists the server offers ("Найти списки", asked off the window's
// thread so the dialog keeps drawing). "Синхронизировать" closes it with what was typed; the sync itself
// runs in the background (TWindowSync), and its result goes to the window's status line.
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "taskstore/caldav/Discovery.h"
#include "taskstore/caldav/TSyncSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TXPMenu;

struct TSyncChoice {
    caldav::TSyncSettings Settings;
    std::string Password;
};

class TSyncDialog : public QDialog {
    Q_OBJECT

public:
    TSyncDialog(QWidget* owner, const TSyncChoice& shown, bool officeXP);
    ~TSyncDialog() override;

    TSyncChoice Choice() const;

    QLabel* lblUrl = nullptr;
    QLineEdit* txtUrl = nullptr;
    QLabel* lblUser = nullptr;
    QLineEdit* txtUser = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblList = nullptr;
    QComboBox* txtList = nullptr;
    QPushButton* cmdFindLists = nullptr;
    QLabel* lblFound = nullptr;
    QPushButton* cmdSync = nullptr;
    QPushButton* cmdClose = nullptr;
    TXPMenu* XPMenu1 = nullptr;

    // Shows the dialog modally: the choice for "Синхронизировать", nothing for "Закрыть".
    static std::optional<TSyncChoice> Ask(QWidget* owner, const TSyncChoice& shown, bool officeXP);
    // While set, the dialog is built and handed to the hook instead of being shown; the hook's answer is
    // the choice. Tests answer here (and may click "Найти списки" first).
    using THook = std::function<std::optional<TSyncChoice>(TSyncDialog& dialog)>;
    static void SetHook(THook hook);
    // Whether "Найти списки" is still asking the server.
    bool Finding() const;

private:
    void FindLists();
    // The discovery's answer, back on the dialog's thread.
    void ShowLists(const caldav::TListAnswer& found, const std::vector<caldav::TTaskListInfo>& lists);
    void Synchronize();

    struct TFinder;
    std::shared_ptr<TFinder> FFinder;
};
