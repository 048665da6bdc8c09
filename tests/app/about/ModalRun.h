#pragma once
// Runs a dialog's modal loop with a scripted user: `whileOpen` runs inside the loop once the dialog is up.
// A watchdog ends a loop that the script failed to end, so a broken close fails the test instead of hanging it.

#include <QDialog>
#include <QTimer>

#include <functional>

struct TModalRun {
    int result = 0;
    bool timedOut = false;
};

inline TModalRun RunModal(QDialog& dialog, const std::function<void()>& whileOpen, int watchdogMs = 5000) {
    TModalRun run;
    QTimer script;
    script.setSingleShot(true);
    QObject::connect(&script, &QTimer::timeout, &dialog, [&] { whileOpen(); });
    script.start(0);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&] {
        run.timedOut = true;
        dialog.done(-1);
    });
    watchdog.start(watchdogMs);
    run.result = dialog.exec();
    return run;
}
