#pragma once
// What the window's sync tests share: a real Radicale of the test's own, the window's sync set up through
// its dialog, the results of its syncs as they come, and both sides read back (Ordelin.dat as the task
// store reads it, the server's tasks by their SUMMARY).
#include "TWindowTest.h"
#include "taskstore/caldav/TCalDavSync.h"
#include "tests/support/RadicaleServer.h"
#include "tests/support/ToolRunner.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class TSyncWindowTest : public TWindowTest {
protected:
    // The server (false, with the reason, when Radicale cannot run here), the sandbox with the sync's
    // state in it, and the window with short delays for its automatic sync.
    bool StartAll(QString& why);
    void StopAll();

    // The window's sync set up through the dialog with these, and started.
    void SyncThroughDialog(const std::string& url, const std::string& password, const std::string& list = {});
    bool WaitForReports(int count, int ms = 30000);
    // "program|text|status" of each live task in Ordelin.dat, sorted.
    QStringList Database() const;
    // The SUMMARY of each task on the server as the phone (python3-caldav) reads them, sorted.
    QStringList Server() const;
    void PhoneAdd(const std::string& uid, const std::string& summary, const std::string& category) const;
    // The phone deletes every task whose SUMMARY starts with prefix.
    void PhoneDelete(const std::string& prefix) const;
    // Whether a failed StartAll was for want of Radicale or python3-caldav (a skip, not a failure).
    bool Unavailable() const { return !FServer || !FServer->Running() || FPhoneMissing; }
    // Each sync's report, and the status line as it left it, from now on.
    void WatchReports();

    // tests/app/main/phone.py on the server's list.
    testsupport::TToolRun Phone(std::vector<std::string> args) const;

    std::unique_ptr<caldavtest::RadicaleServer> FServer;
    bool FPhoneMissing = false;
    QList<caldav::TSyncReport> FReports;
    QStringList FStatusAtEnd;
};
