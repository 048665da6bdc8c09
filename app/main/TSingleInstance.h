#pragma once
// One running window per database. The first start takes the instance lock beside the database and
// listens on a local socket named after the database's folder and the user, in the user's private runtime
// folder; a second start on the same folder finds the lock held, asks the running window through that
// socket to come to the front and ends without touching the file. Both ends check that the other runs as
// the same user, so a socket another user made under the predictable name never hears the request.
// The socket is the platform's own (LocalListener), watched by the event loop: no network library is
// loaded for it, which keeps the start quick. Where its handles are events (Windows' named pipe), a
// short timer asks it instead, since a socket notifier cannot watch them.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DatabaseLock.h"
#include "platform/LocalListener.h"

class QSocketNotifier;

class TSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class TStart {
        First,        // this start has the database: it holds the lock and listens
        Raised,       // another window has it and was asked to come to the front
        Unreachable,  // another window has it but did not answer
    };

    explicit TSingleInstance(const std::string& databasePath, QObject* parent = nullptr);
    ~TSingleInstance() override;

    TStart Start();

    // Called on the running window's side when another start asks it to come to the front.
    std::function<void()> OnRaise;

    // The socket's name: the same for every start on one folder by one user, different otherwise; a full
    // path inside the user's private folder where there is one.
    static QString ServerName(const std::string& databasePath);

    // How long a second start tries to reach the first (it may have taken the lock a moment ago).
    int ConnectTimeoutMs = 3000;

private:
    // A request being read: the connection, what came so far, and the notifier that says more came.
    struct TPending;

    void Listen();
    void AcceptWaiting();
    void ReadFrom(TPending* pending);
    bool AskToRaise() const;

    std::string FDatabasePath;
    ordelin::platform::DatabaseLock FLock;
    ordelin::platform::LocalListener FListener;
    QSocketNotifier* FNotifier = nullptr;
    std::vector<std::unique_ptr<TPending>> FPending;
};
