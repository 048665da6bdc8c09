#pragma once
// "Найти…": a small dialog that finds tasks by a piece of their text in every program as the user
// types. Choosing a result (Enter, a double click or "Показать") closes it with that result; the window
// then opens the result's program and selects its line. The search itself is the task store's.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "taskstore/TaskSearch.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFindDialog : public QDialog {
    Q_OBJECT

public:
    // search gives the tasks holding a piece of text (UTF-8).
    using TSearch = std::function<std::vector<TFoundTask>(const std::string& piece)>;
    TFindDialog(TSearch search, QWidget* owner);

    // The result chosen when the dialog was accepted.
    std::optional<TFoundTask> Chosen() const { return FChosen; }

    QLabel* lblFind = nullptr;
    QLineEdit* txtFind = nullptr;
    QLabel* lblFound = nullptr;
    QListWidget* lstFound = nullptr;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void Search();
    void Choose();

    TSearch FSearch;
    std::vector<TFoundTask> FFound;
    std::optional<TFoundTask> FChosen;
};
