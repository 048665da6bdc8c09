// "Справка" and "Сайт программы": what they hand to the desktop's opener, and how targets become URLs.
#include "app/about/DesktopUrl.h"
#include "app/about/HelpAndSite.h"
#include "app/about/MakerContacts.h"
#include "platform/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <vector>

namespace {

// The target is held as a string of its own, so it can be read after the call has returned. The
// owner is only compared, never used.
struct TOpenCall {
    QWidget* owner;
    std::string target;
    bool show;
};

// Puts a recording opener in for one test and the desktop's own back afterwards.
class TRecordingOpener {
public:
    // The hook captures this, so the object has to stay where it was built until its destructor
    // takes the hook out again.
    TRecordingOpener() {
        SetDesktopOpener([this](QWidget* owner, const std::string& target, bool show) {
            calls.push_back({owner, target, show});
        });
        // A desktop where a program opens CHM files, unless a test says otherwise.
        SetChmViewerCheck([] { return true; });
    }
    // The recording hook points into this object, and a test's page opener into that test's
    // locals, so none may outlive the test. The page opener is cleared here although the
    // constructor does not set it: the fallback test does.
    ~TRecordingOpener() {
        SetDesktopOpener({});
        SetChmViewerCheck({});
        SetPageOpener({});
    }
    std::vector<TOpenCall> calls;
};

// Keeps the current directory of the process for the test's lifetime.
class TCurrentDirGuard {
public:
    TCurrentDirGuard() : FSaved(QDir::currentPath()) {}
    ~TCurrentDirGuard() { QDir::setCurrent(FSaved); }

private:
    QString FSaved;
};

bool UnderReservedExampleDomain(const QString& host) {
    for (const char* domain : {"example.com", "example.org", "example.net"}) {
        const QString d = QLatin1String(domain);
        if (host == d || host.endsWith(QLatin1Char('.') + d)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Qt Test calls the slot ending in _data first to fill a table, then runs the slot of the same
// name once for each row. A new data-driven test needs both slots declared here.
class TestHelpAndSite : public QObject {
    Q_OBJECT

private slots:
    void commandsAskTheOpenerForTheirTarget_data();
    void commandsAskTheOpenerForTheirTarget();
    void helpIsLookedUpInTheCurrentDirectoryOfTheMoment();
    void addressesAreOfTheReservedExampleDomain();
    void targetsBecomeDesktopUrls_data();
    void targetsBecomeDesktopUrls();
    void windowsShellIsAbsentHere();
    void helpFallsBackToThePagesThenToAMessage_data();
    void helpFallsBackToThePagesThenToAMessage();
    void theSiteWithoutABrowserSaysSo();
};

// The command number only picks the call in the test below: 6 asks for the help, the other row for
// the site. The two rows also differ in the show flag, which the test expects to reach the opener
// unchanged.
void TestHelpAndSite::commandsAskTheOpenerForTheirTarget_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("show");
    QTest::newRow("Справка") << 6 << QStringLiteral("Ordelin.chm") << true;
    QTest::newRow("Сайт программы") << 7 << QString::fromLatin1(kMakerSiteUrl) << false;
}

void TestHelpAndSite::commandsAskTheOpenerForTheirTarget() {
    QFETCH(int, command);
    QFETCH(QString, target);
    QFETCH(bool, show);
    TRecordingOpener opener;
    QWidget mainWindow;
    // After pass 1 the recorder must hold one call, after pass 2 two. A command that opened its
    // target only the first time, or twice in one go, breaks the count.
    for (int time = 1; time <= 2; ++time) {  // no state kept between calls
        // An empty string from OpenHelpFile means there is no problem to tell the user.
        if (command == 6)
            QVERIFY(OpenHelpFile(&mainWindow).empty());
        else
            OpenMakerSite(&mainWindow);
        QCOMPARE(int(opener.calls.size()), time);
        const TOpenCall& call = opener.calls.back();
        QCOMPARE(QString::fromStdString(call.target), target);
        QCOMPARE(call.show, show);
        QCOMPARE(call.owner, &mainWindow);
    }
}

// Asks for the help from two directories in one process. A path worked out once and remembered
// would give the first directory twice and fail the final comparison.
void TestHelpAndSite::helpIsLookedUpInTheCurrentDirectoryOfTheMoment() {
    TCurrentDirGuard guard;
    TRecordingOpener opener;
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());
    QStringList opened;
    for (const QTemporaryDir* dir : {&first, &second}) {
        QVERIFY(QDir::setCurrent(dir->path()));
        OpenHelpFile(nullptr);
        // The target is a bare file name, so it has to be resolved now, while this directory is
        // still the current one.
        opened << DesktopUrl(opener.calls.back().target).toLocalFile();
    }
    QCOMPARE(opened, QStringList({QDir(first.path()).filePath(QStringLiteral("Ordelin.chm")),
                                  QDir(second.path()).filePath(QStringLiteral("Ordelin.chm"))}));
}

void TestHelpAndSite::addressesAreOfTheReservedExampleDomain() {
    // Strict mode reports a malformed address as invalid; the default tolerant mode would try to
    // mend it first and hide the mistake.
    const QUrl site(QString::fromLatin1(kMakerSiteUrl), QUrl::StrictMode);
    QVERIFY(site.isValid());
    QVERIFY(site.scheme() == QLatin1String("https") || site.scheme() == QLatin1String("http"));
    QCOMPARE(site.host(), QString::fromLatin1(kMakerSiteHost));
    QVERIFY(UnderReservedExampleDomain(site.host()));
    const QString email = QString::fromLatin1(kSupportEmail);
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // Demands something before the at sign and no second one after it, so the rest of the address
    // can be taken as the domain.
    QVERIFY(at > 0 && email.indexOf(QLatin1Char('@'), at + 1) < 0);
    QVERIFY(UnderReservedExampleDomain(email.mid(at + 1)));
    // The desktop name is the site's host read backwards.
    QStringList labels = site.host().split(QLatin1Char('.'));
    std::reverse(labels.begin(), labels.end());
    QCOMPARE(QString::fromLatin1(kDesktopId), labels.join(QLatin1Char('.')));
}

// For a file, the expected column holds only the name, because the directory is a temporary one
// made when the row runs.
void TestHelpAndSite::targetsBecomeDesktopUrls_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QString>("expected");  // a URL, or a file name under the current directory
    QTest::newRow("help file") << "Ordelin.chm" << true << "Ordelin.chm";
    QTest::newRow("name with blanks and Cyrillic") << "Моя справка.chm" << true << "Моя справка.chm";
    QTest::newRow("web site") << QString::fromLatin1(kMakerSiteUrl) << false << QString::fromLatin1(kMakerSiteUrl);
    QTest::newRow("plain http with path") << "http://example.org/a/b?c=1" << false << "http://example.org/a/b?c=1";
}

void TestHelpAndSite::targetsBecomeDesktopUrls() {
    QFETCH(QString, target);
    QFETCH(bool, isFile);
    QFETCH(QString, expected);
    TCurrentDirGuard guard;
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    // Has to come after the change of directory: a relative name is resolved against the directory
    // current at this call.
    const QUrl url = DesktopUrl(target.toStdString());
    QCOMPARE(url.isLocalFile(), isFile);
    if (isFile) {
        // toLocalFile undoes the URL's percent encoding, so the name with blanks and Cyrillic
        // letters must come back exactly as it was given.
        QCOMPARE(url.toLocalFile(), QDir(dir.path()).filePath(expected));
    } else {
        QCOMPARE(url.toString(), expected);
    }
}

// On Windows the test is reported as skipped, not passed. Elsewhere both kinds of target are
// tried, a file name and a web address, and each must give the same answer.
void TestHelpAndSite::windowsShellIsAbsentHere() {
#ifdef _WIN32
    QSKIP("the Windows shell is checked under Wine by about.windows_shell_open");
#else
    // Here the toolkit's opener does the work; the shell layer must say so rather than claim success.
    for (const char* target : {kHelpFileName, kMakerSiteUrl}) {
        QCOMPARE(ShellOpen(nullptr, target, true), TShellOpenResult::sorNotAvailable);
    }
#endif
}

void TestHelpAndSite::helpFallsBackToThePagesThenToAMessage_data() {
    QTest::addColumn<bool>("chmViewer");
    QTest::addColumn<bool>("pagesThere");
    QTest::addColumn<bool>("browserTakes");
    QTest::addColumn<QString>("opened");  // "chm", "page" or "" for nothing
    // The pages and a willing browser are there as well, so this row proves that the CHM goes
    // first and not merely that it works.
    QTest::newRow("a CHM viewer: the CHM") << true << true << true << "chm";
    QTest::newRow("no CHM viewer: the pages") << false << true << true << "page";
    QTest::newRow("no CHM viewer, no pages: a message") << false << false << true << "";
    // The pages exist but the browser refuses them. This is the one row whose message must say
    // that files are there.
    QTest::newRow("no CHM viewer, no browser: a message") << false << true << false << "";
}

void TestHelpAndSite::helpFallsBackToThePagesThenToAMessage() {
    QFETCH(bool, chmViewer);
    QFETCH(bool, pagesThere);
    QFETCH(bool, browserTakes);
    QFETCH(QString, opened);
    TCurrentDirGuard guard;
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    if (pagesThere) {
        // The directory is made first because opening a QFile for writing does not create missing
        // parents. The page itself stays empty.
        QVERIFY(QDir().mkpath(QStringLiteral("OrdelinHelp")));
        QFile page(QStringLiteral("OrdelinHelp/contents.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
    }
    TRecordingOpener opener;
    // Set after the recorder is built, since its constructor installs a check that always says yes
    // and would overwrite this one.
    SetChmViewerCheck([chmViewer] { return chmViewer; });
    QStringList pages;
    // The path is noted before the answer is given, so a page the browser refuses still counts as
    // tried.
    SetPageOpener([&](QWidget*, const std::string& path) {
        pages << QString::fromStdString(path);
        return browserTakes;
    });
    QWidget owner;
    const std::string problem = OpenHelpFile(&owner);
    // The desktop's opener is for the CHM alone: in the three rows without a viewer it must not be
    // called even once.
    QCOMPARE(opener.calls.size(), std::size_t(opened == QStringLiteral("chm") ? 1 : 0));
    if (opened == QStringLiteral("chm")) QCOMPARE(opener.calls[0].target, std::string(kHelpFileName));
    // Holds for the refusing browser too: the page must have been offered once, by its full path.
    // With a viewer, or without the pages, nothing may be offered.
    if (pagesThere && !chmViewer)
        QCOMPARE(pages, QStringList{QDir(dir.path()).filePath(QStringLiteral("OrdelinHelp/contents.html"))});
    else
        QVERIFY(pages.isEmpty());
    if (opened.isEmpty()) {
        const QString text = QString::fromStdString(problem);
        QVERIFY2(text.startsWith(QStringLiteral("Не удалось открыть справку")), qPrintable(text));
        // The message names the directory in the platform's own notation, so the expected path is
        // converted the same way.
        QVERIFY2(text.contains(QDir::toNativeSeparators(dir.path())), qPrintable(text));
        // Only the files that are there are said to be there.
        QCOMPARE(text.contains(QStringLiteral("находятся")), pagesThere);
        // The test never creates a CHM file in this directory, so a message that says files are
        // there must not name it among them.
        QVERIFY2(!text.contains(QStringLiteral("находятся")) || !text.contains(QStringLiteral("Ordelin.chm")),
                 qPrintable(text));
    } else {
        QVERIFY(problem.empty());
    }
}

void TestHelpAndSite::theSiteWithoutABrowserSaysSo() {
    // No opener of a test's own: the desktop's, which on this display has no browser to hand it to.
    SetDesktopOpener({});
    QWidget owner;
    // The outcome depends on the machine: a desktop with a browser would really open the site
    // here, and the message would not come.
    const QString problem = QString::fromStdString(OpenMakerSite(&owner));
    QVERIFY2(problem.startsWith(QStringLiteral("Не удалось открыть сайт программы")), qPrintable(problem));
    // The message has to carry the address itself, so the user can still reach the site by hand.
    QVERIFY(problem.contains(QString::fromLatin1(kMakerSiteUrl)));
}

// The tests create widgets, so the main function made here must set up a full application object.
// The moc file is included below because the Q_OBJECT class lives in this source file and not in a
// header.
QTEST_MAIN(TestHelpAndSite)
#include "tst_help_and_site.moc"
