#pragma once
// Where the window's sync comes from: a factory linked into this program (the tests link the sync and
// register it), else the module installed beside the program, loaded the first time it is asked for and
// kept loaded for the rest of the run. The module is looked for at fixed places relative to the program
// only, never in the current folder or a search path the user's files could plant a library in.
#include <QString>
#include <QStringList>

#include "app/main/IWindowSync.h"

class TWindowSyncLoader {
public:
    // A factory of this process's own: used in place of the module.
    static void Register(TWindowSyncFactory factory);
    static bool Linked();

    // The factory, loading the module on first use; nullptr, with the reason in why, when it cannot be had.
    static TWindowSyncFactory Factory(QString& why);

    // The module's files in the order they are tried: beside the program, then the installed lib folder.
    static QStringList Candidates();
    // The factory of the module at path; nullptr with the reason when it does not load.
    static TWindowSyncFactory LoadModule(const QString& path, QString& why);

    // The module's exported entry.
    static constexpr const char* EntryName = "ordelin_create_window_sync";
};
