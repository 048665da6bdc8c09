#include "app/main/TSingleInstance.h"

#include "platform/FinalPath.h"
#include "platform/PathText.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "platform/LocalConnection.h"
#include "platform/UserSocket.h"

using ordelin::platform::DatabaseLock;
using ordelin::platform::LocalConnection;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;
using ordelin::platform::TLocalWait;

namespace {

// What a second start sends: one line, read and answered by nothing else.
constexpr char RaiseRequest[] = "raise\n";
// Anything longer is no request of ours.
constexpr std::size_t RequestRoom = 64;
// Where the channel's handles are events (Windows), how often the listener and the reads are asked.
constexpr int EventPollMs = 100;

QString UserName() {
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
    return QStringLiteral("user");
}

// Where a name lives: a bare name (no private folder) goes into the temporary folder, as it always has.
std::string SocketPath(const QString& name) {
    const QString path = QDir::isAbsolutePath(name) ? name : QDir::tempPath() + QLatin1Char('/') + name;
    return QFile::encodeName(path).toStdString();
}

}  // namespace

struct TSingleInstance::TPending {
    LocalConnection Connection;
    std::string Received;
    std::unique_ptr<QSocketNotifier> Notifier;
};

TSingleInstance::TSingleInstance(const std::string& databasePath, QObject* parent)
    : QObject(parent),
      FDatabasePath(databasePath),
      FLock(DatabaseLock::LockPathFor(ordelin::platform::FinalFilePath(databasePath))) {}

TSingleInstance::~TSingleInstance() {
    // The notifiers go before the descriptors they watch.
    FPending.clear();
    delete FNotifier;
    FNotifier = nullptr;
}

QString TSingleInstance::ServerName(const std::string& databasePath) {
    const QFileInfo database(QString::fromStdString(databasePath));
    QString folder = database.absoluteDir().canonicalPath();
    if (folder.isEmpty()) folder = database.absolutePath();
    if (ordelin::platform::FileNamesIgnoreCase) folder = folder.toLower();
    const QByteArray key = (UserName() + QLatin1Char('\n') + folder).toUtf8();
    // Short and free of separators: a socket's path has little room. In the user's own folder nobody else
    // can make it first; without one, Qt's temporary folder, where only the owner check below protects.
    return QString::fromStdString(ordelin::platform::PrivateSocketFolder()) + QStringLiteral("Ordelin-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

TSingleInstance::TStart TSingleInstance::Start() {
    switch (FLock.TryLock(LockRange::Instance)) {
    case LockOutcome::Taken: Listen(); return TStart::First;
    case LockOutcome::Unavailable:
        // No lock can be taken in this folder (read-only, or a disk without locks): nothing can be saved
        // there by a second copy either, so the start goes on.
        Listen();
        return TStart::First;
    case LockOutcome::HeldByOther: break;
    }
    return AskToRaise() ? TStart::Raised : TStart::Unreachable;
}

void TSingleInstance::Listen() {
    // Only the lock's holder listens, so a name of this user's still there was left by a copy that died.
    if (!FListener.Listen(SocketPath(ServerName(FDatabasePath))))
        return;  // a second start then says it cannot reach this one
    if (ordelin::platform::LocalWaitKind() == TLocalWait::Signalled) {
        // A socket notifier cannot watch an event handle: a short timer asks instead. A build with
        // QWinEventNotifier may watch Handle() of the listener and of each connection in its place.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            AcceptWaiting();
            std::vector<TPending*> reading;
            for (const auto& pending : FPending) reading.push_back(pending.get());
            // A raise may run an event loop that finishes others meanwhile: only those still here.
            for (TPending* pending : reading)
                if (std::any_of(FPending.begin(), FPending.end(),
                                [pending](const std::unique_ptr<TPending>& p) { return p.get() == pending; }))
                    ReadFrom(pending);
        });
        poll->start(EventPollMs);
        return;
    }
    FNotifier = new QSocketNotifier(static_cast<qintptr>(FListener.Handle()), QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { AcceptWaiting(); });
}

void TSingleInstance::AcceptWaiting() {
    // The listener hands on only this user's own connections.
    while (LocalConnection connection = FListener.Accept()) {
        auto pending = std::make_unique<TPending>();
        pending->Connection = std::move(connection);
        TPending* raw = pending.get();
        if (ordelin::platform::LocalWaitKind() == TLocalWait::Readable) {
            pending->Notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(pending->Connection.Handle()),
                                                                  QSocketNotifier::Read);
            connect(raw->Notifier.get(), &QSocketNotifier::activated, this, [this, raw] { ReadFrom(raw); });
        }
        FPending.push_back(std::move(pending));
        ReadFrom(raw);  // the request may be there already
    }
}

void TSingleInstance::ReadFrom(TPending* pending) {
    using TRead = LocalConnection::TRead;
    TRead read = TRead::Bytes;
    while (read == TRead::Bytes && pending->Received.find('\n') == std::string::npos &&
           pending->Received.size() < RequestRoom)
        read = pending->Connection.ReadAvailable(pending->Received, RequestRoom - pending->Received.size());
    const std::size_t end = pending->Received.find('\n');
    if (end == std::string::npos && read == TRead::Nothing && pending->Received.size() < RequestRoom) return;
    // One line, then the connection is done with, whatever it said.
    const bool raise = end != std::string::npos && pending->Received.substr(0, end + 1) == RaiseRequest;
    const auto it = std::find_if(FPending.begin(), FPending.end(),
                                 [pending](const std::unique_ptr<TPending>& p) { return p.get() == pending; });
    // Taken out first: the raise may run an event loop that reports this descriptor again.
    std::unique_ptr<TPending> done;
    if (it != FPending.end()) {
        done = std::move(*it);
        FPending.erase(it);
    }
    if (done && done->Notifier) done->Notifier->setEnabled(false);
    if (raise && OnRaise) OnRaise();
}

bool TSingleInstance::AskToRaise() const {
    const std::string path = SocketPath(ServerName(FDatabasePath));
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    // The other start may hold the lock and not listen yet: try again for a moment.
    do {
        LocalConnection connection = LocalConnection::Connect(path);
        if (connection) {
            // A socket another user made under this name hears nothing: the start then goes on as if no
            // window answered.
            if (!connection.PeerIsThisUser()) return false;
            return connection.Send(RaiseRequest, 1000);
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}
