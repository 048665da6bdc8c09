#pragma once
// The file dialogs of "Экспорт…" and "Импорт…": Qt's own dialog, in Russian, picks the file, its type picks
// the format, and an import asks for the program of tasks the file gives none (offering the file's
// name) and shows what it will add and what it cannot before it asks to write. An import may take
// several files at once, and a folder of .ics files as one: one question for all, one save, one undo
// step. The work itself is the task store's (TTaskTransfer).
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;
class TTaskTransfer;

class TTransferDialogs {
public:
    TTransferDialogs(QWidget* owner, TTaskTransfer& transfer) : FOwner(owner), FTransfer(transfer) {}

    void Export();
    void Import();

    // Picks files: one to save for an export, one or more to open for an import (a folder among them is
    // read as a calendar tool's folder); filter is the dialog's list of file types and selectedFilter the
    // type chosen. No path is a cancelled dialog. Tests answer in its place.
    using TChooser =
        std::function<QStringList(QWidget* owner, bool save, const QString& filter, QString* selectedFilter)>;
    static void SetChooser(TChooser chooser);
    // Asks for the program of the tasks a file gives none, offering offered; nothing when cancelled.
    // Tests answer in its place.
    using TProgramAsker = std::function<std::optional<QString>(QWidget* owner, const QString& offered)>;
    static void SetProgramAsker(TProgramAsker asker);

    // The dialog's file types in the order csv, json, todo.txt, ics; an export offers CSV with either
    // separator, ',' or ';' (for a spreadsheet set to Russian).
    static QString Filter(bool withAll);
    // Makes a file dialog Qt's own, in Russian throughout, its list's columns whole.
    static void Russify(QFileDialog* dialog);

private:
    QWidget* FOwner;
    TTaskTransfer& FTransfer;
};
