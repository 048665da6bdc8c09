#include "app/main/TSingleInstance.h"

#include "platform/FinalPath.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "platform/UserSocket.h"

using ordelin::platform::DatabaseLock;
using ordelin::platform::LockOutcome;
using ordelin::platform::LockRange;

namespace {

// What a second start sends: one line, read and answered by nothing else.
constexpr char RaiseRequest[] = "raise\n";

QString UserName() {
    for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
    return QStringLiteral("user");
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& databasePath, QObject* parent)
    : QObject(parent),
      FDatabasePath(databasePath),
      FLock(DatabaseLock::LockPathFor(ordelin::platform::FinalFilePath(databasePath))) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName(const std::string& databasePath) {
    const QFileInfo database(QString::fromStdString(databasePath));
    QString folder = database.absoluteDir().canonicalPath();
    if (folder.isEmpty()) folder = database.absolutePath();
#ifdef _WIN32
    folder = folder.toLower();  // one folder under any spelling of its name
#endif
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
    const QString name = ServerName(FDatabasePath);
    FServer = new QLocalServer(this);
    // Only the lock's holder listens, so a name still there was left by a copy that died.
    QLocalServer::removeServer(name);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(name)) return;  // a second start then says it cannot reach this one
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = FServer->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine()) return;
                const QByteArray line = client->readLine(64);
                // Only this user's own starts may bring the window forward.
                if (line == RaiseRequest && OnRaise && ordelin::platform::PeerIsThisUser(client->socketDescriptor()))
                    OnRaise();
                client->disconnectFromServer();
            });
        }
    });
}

bool TSingleInstance::AskToRaise() const {
    const QString name = ServerName(FDatabasePath);
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    // The other start may hold the lock and not listen yet: try again for a moment.
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(
                static_cast<int>(std::max<qint64>(1, std::min<qint64>(500, deadline.remainingTime()))))) {
            // A socket another user made under this name hears nothing: the start then goes on as if no
            // window answered.
            if (!ordelin::platform::PeerIsThisUser(socket.socketDescriptor())) {
                socket.abort();
                return false;
            }
            socket.write(RaiseRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}
