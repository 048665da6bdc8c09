// A second start speaks only to its own user's window. Another local user can predict the socket's name
// and make it first, in the shared temporary folder, in a folder under the fallback's name or as the
// runtime folder itself; that socket never hears the "raise" request, and the second start does not end
// as if a window had come forward. The impostor is a real other user, made by the test (root only).
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestSandbox.h"
#include "app/main/TSingleInstance.h"
#include "platform/DatabaseLock.h"
#include "taskstore/TTaskStore.h"

namespace {

// An environment variable set for one test, the old value put back afterwards.
class TEnvironment {
public:
    TEnvironment(const char* name, const QByteArray* value)
        : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnvironment() {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

// A local user of the machine's own, made with useradd for the test and removed with it.
class TOtherUser {
public:
    TOtherUser() {
        FName = "ordelin-imp" + std::to_string(::getpid());
        const std::string add = "useradd --system --no-create-home --shell /usr/sbin/nologin " + FName + " 2>/dev/null";
        if (std::system(add.c_str()) != 0) return;
        if (const passwd* p = ::getpwnam(FName.c_str())) {
            Uid = p->pw_uid;
            Gid = p->pw_gid;
        }
    }
    ~TOtherUser() {
        if (Uid != 0 && std::system(("userdel " + FName + " 2>/dev/null").c_str()) != 0) {
            // Left for the machine's owner: nothing else depends on it.
        }
    }
    uid_t Uid = 0;
    gid_t Gid = 0;

private:
    std::string FName;
};

// The other user's process: makes its folders and listening sockets, then accepts whatever connects and
// remembers whether anyone sent it a byte. Ends when told and says what it heard.
class TImpostor {
public:
    TImpostor(const TOtherUser& user, const std::vector<std::string>& folders,
              const std::vector<std::string>& sockets) {
        int control[2], result[2], ready[2];
        if (::pipe(control) != 0 || ::pipe(result) != 0 || ::pipe(ready) != 0) return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(control[1]);
            ::close(result[0]);
            ::close(ready[0]);
            if (::setgid(user.Gid) != 0 || ::setuid(user.Uid) != 0) ::_exit(1);
            for (const std::string& f : folders) ::mkdir(f.c_str(), 0777), ::chmod(f.c_str(), 0777);
            std::vector<pollfd> fds{{control[0], POLLIN, 0}};
            for (const std::string& path : sockets) {
                const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un a{};
                a.sun_family = AF_UNIX;
                path.copy(a.sun_path, sizeof a.sun_path - 1);
                if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 8) != 0) ::_exit(2);
                ::chmod(path.c_str(), 0777);
                fds.push_back({s, POLLIN, 0});
            }
            char made = 'y';
            if (::write(ready[1], &made, 1) != 1) ::_exit(3);
            char heard = 'n';
            for (;;) {
                if (::poll(fds.data(), fds.size(), 10000) <= 0 || fds[0].revents != 0) break;
                for (std::size_t i = 1; i < fds.size(); ++i) {
                    if (!(fds[i].revents & POLLIN)) continue;
                    const int c = ::accept(fds[i].fd, nullptr, nullptr);
                    pollfd one{c, POLLIN, 0};
                    char byte = 0;
                    if (c >= 0 && ::poll(&one, 1, 1000) > 0 && ::read(c, &byte, 1) == 1) heard = 'y';
                    if (c >= 0) ::close(c);
                }
            }
            if (::write(result[1], &heard, 1) != 1) ::_exit(4);
            ::_exit(0);
        }
        ::close(control[0]);
        ::close(result[1]);
        ::close(ready[1]);
        FControl = control[1];
        FResult = result[0];
        char made = 0;
        Ready = ::read(ready[0], &made, 1) == 1;
        ::close(ready[0]);
        if (!Ready) {
            int status = 0;
            ::waitpid(FPid, &status, 0);
            FPid = -1;
            Failure = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    // Whether anything reached one of its sockets; ends it.
    bool Heard() {
        ::close(FControl);
        char heard = 'n';
        if (::read(FResult, &heard, 1) != 1) heard = '?';
        ::close(FResult);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
        return heard != 'n';
    }
    ~TImpostor() {
        if (FPid > 0) Heard();
    }
    bool Ready = false;
    int Failure = 0;  // the step the impostor could not take: 1 the user, 2 a socket

private:
    pid_t FPid = -1;
    int FControl = -1, FResult = -1;
};

}  // namespace

class TestSingleInstanceOwner : public QObject {
    Q_OBJECT

private slots:
    void init() { FSandbox = std::make_unique<TestSandbox>(); }
    void cleanup() { FSandbox.reset(); }

    void theSocketLivesInTheUsersOwnFolder() {
        const QString base = FSandbox->Folder();
        QVERIFY(QDir().mkpath(base + QStringLiteral("/run")) && QDir().mkpath(base + QStringLiteral("/open")));
        QFile::setPermissions(base + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(base + QStringLiteral("/open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                  QFile::ReadOther | QFile::WriteOther |
                                                                  QFile::ExeOther);
        const QByteArray tmp = (base + QStringLiteral("/tmp")).toLocal8Bit();
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(tmp)));
        TEnvironment tmpdir("TMPDIR", &tmp);
        const std::string db = TTaskStore::DatabasePath();
        {
            const QByteArray run = (base + QStringLiteral("/run")).toLocal8Bit();
            TEnvironment runtime("XDG_RUNTIME_DIR", &run);
            QCOMPARE(QFileInfo(TSingleInstance::ServerName(db)).absolutePath(), base + QStringLiteral("/run"));
        }
        // A runtime folder others may enter is none; the fallback is made private in the temporary folder.
        const QByteArray open = (base + QStringLiteral("/open")).toLocal8Bit();
        TEnvironment runtime("XDG_RUNTIME_DIR", &open);
        const QString fallback =
            QString::fromLocal8Bit(tmp) + QStringLiteral("/ordelin-") + QString::number(::geteuid());
        QCOMPARE(QFileInfo(TSingleInstance::ServerName(db)).absolutePath(), fallback);
        struct stat st {};
        QCOMPARE(::lstat(fallback.toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        TSingleInstance first(db), second(db);
        int raised = 0;
        first.OnRaise = [&] { ++raised; };
        QCOMPARE(first.Start(), TSingleInstance::TStart::First);
        QCOMPARE(second.Start(), TSingleInstance::TStart::Raised);
        QTRY_COMPARE(raised, 1);
    }

    void anotherUsersSocketNeverHearsTheRequest_data() {
        QTest::addColumn<int>("runtime");  // 0: no runtime folder, 1: the other user's, 2: the user's own
        // false: the user's first window holds the database but could not listen (the other user had the
        // name first); true: it runs and listens wherever it can.
        QTest::addColumn<bool>("window");
        QTest::newRow("no runtime folder, the window could not listen") << 0 << false;
        QTest::newRow("the other user's runtime folder, the window could not listen") << 1 << false;
        QTest::newRow("no runtime folder, a window") << 0 << true;
        QTest::newRow("the user's own runtime folder, a window") << 2 << true;
    }
    void anotherUsersSocketNeverHearsTheRequest() {
        QFETCH(int, runtime);
        QFETCH(bool, window);
        if (::geteuid() != 0) QSKIP("needs root to make another user and act as that user");
        TOtherUser other;
        if (other.Uid == 0) QSKIP("useradd could not make a user for the impostor");
        const std::string db = TTaskStore::DatabasePath();
        const QString base = FSandbox->Folder();
        // A shared temporary folder, as /tmp is: everyone may make names there, nobody may remove others'.
        const std::string tmp = (base + QStringLiteral("/tmp")).toStdString();
        QVERIFY(::mkdir(tmp.c_str(), 0777) == 0 && ::chmod(tmp.c_str(), 01777) == 0);
        // The sandbox (and the temporary folder it is made in) let the other user through to reach it.
        for (const QString& folder : {QFileInfo(base).absolutePath(), base})
            QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0755) == 0);
        const std::string own = (base + QStringLiteral("/own")).toStdString();
        QVERIFY(::mkdir(own.c_str(), 0700) == 0);
        const std::string theirs = tmp + "/run-theirs";
        const std::string fallback = tmp + "/ordelin-" + std::to_string(::geteuid());
        QString name;
        {
            const QByteArray ownRun = QByteArray::fromStdString(own);
            TEnvironment r("XDG_RUNTIME_DIR", &ownRun);
            name = QFileInfo(TSingleInstance::ServerName(db)).fileName();  // what the other user can work out
        }
        const std::string n = name.toStdString();
        TImpostor impostor(other, {theirs, fallback}, {tmp + "/" + n, theirs + "/" + n, fallback + "/" + n});
        QVERIFY2(impostor.Ready,
                 qPrintable(QStringLiteral("impostor failed at step %1 in %2").arg(impostor.Failure).arg(base)));

        const QByteArray tmpdir = QByteArray::fromStdString(tmp);
        TEnvironment t("TMPDIR", &tmpdir);
        const QByteArray run = QByteArray::fromStdString(runtime == 1 ? theirs : own);
        TEnvironment r("XDG_RUNTIME_DIR", runtime == 0 ? nullptr : &run);
        TSingleInstance first(db), second(db);
        first.ConnectTimeoutMs = second.ConnectTimeoutMs = 500;
        int raised = 0;
        first.OnRaise = [&] { ++raised; };
        ordelin::platform::DatabaseLock held(ordelin::platform::DatabaseLock::LockPathFor(db));
        if (window)
            QCOMPARE(first.Start(), TSingleInstance::TStart::First);
        else
            QCOMPARE(held.TryLock(ordelin::platform::LockRange::Instance), ordelin::platform::LockOutcome::Taken);
        const TSingleInstance::TStart start = second.Start();
        if (runtime == 2) QCOMPARE(start, TSingleInstance::TStart::Raised);
        if (start == TSingleInstance::TStart::Raised) {
            // Raised means the user's own window came forward.
            QVERIFY(window);
            QTRY_COMPARE(raised, 1);
        } else {
            // Nobody of the user's own answers: the start says so, never ends as if a window had come forward.
            QCOMPARE(start, TSingleInstance::TStart::Unreachable);
            QCOMPARE(raised, 0);
        }
        QVERIFY2(!impostor.Heard(), "the other user's socket heard the request");
    }

private:
    std::unique_ptr<TestSandbox> FSandbox;
};

QTEST_MAIN(TestSingleInstanceOwner)
#include "tst_single_instance_owner.moc"
