#include "app/about/HelpAndSite.h"

#include "app/about/MakerContacts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include <utility>

#include "app/about/DesktopUrl.h"
#include "platform/ShellOpen.h"
#include <QDesktopServices>
#include <QUrl>

namespace {

DesktopOpener& InstalledOpener() {
    static DesktopOpener opener;
    return opener;
}

void Open(QWidget* owner, const std::string& target, bool show) {
    const DesktopOpener& opener = InstalledOpener();
    if (opener) {
        opener(owner, target, show);
    } else {
        OpenWithDesktop(owner, target, show);
    }
}

ChmViewerCheck& InstalledChmCheck() {
    static ChmViewerCheck check;
    return check;
}

PageOpener& InstalledPageOpener() {
    static PageOpener opener;
    return opener;
}

bool DesktopOpensChm() {
    if (HasWindowsShell) return true;
    // The desktop's own table of handlers, as its file manager would use it.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return false;
    for (const char* type : {"application/vnd.ms-htmlhelp", "application/x-chm"}) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(type)});
        if (!query.waitForFinished(3000)) {
            query.kill();
            query.waitForFinished(1000);
            continue;
        }
        if (query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty()) return true;
    }
    return false;
}

bool OpenPage(QWidget* owner, const std::string& path) {
    if (const PageOpener& opener = InstalledPageOpener()) return opener(owner, path);
    // A browser started is all that can be known here.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace

void SetDesktopOpener(DesktopOpener opener) { InstalledOpener() = std::move(opener); }

void SetChmViewerCheck(ChmViewerCheck check) { InstalledChmCheck() = std::move(check); }

void SetPageOpener(PageOpener opener) { InstalledPageOpener() = std::move(opener); }

bool OpenedByDesktop(QWidget* owner, const std::string& target, bool show) {
    if (HasWindowsShell) {
        void* ownerWindow = owner != nullptr ? reinterpret_cast<void*>(owner->window()->winId()) : nullptr;
        return ShellOpen(ownerWindow, target, show) == TShellOpenResult::sorOpened;
    }
    // Elsewhere the desktop's opener, which cannot hide what it opens.
    return QDesktopServices::openUrl(DesktopUrl(target));
}

void OpenWithDesktop(QWidget* owner, const std::string& target, bool show) {
    // Whether anything opened is not reported: the desktop shows its own message if it has one.
    (void)OpenedByDesktop(owner, target, show);
}

std::string OpenHelpFile(QWidget* owner) {
    const ChmViewerCheck& check = InstalledChmCheck();
    if (check ? check() : DesktopOpensChm()) {
        Open(owner, kHelpFileName, true);
        return {};
    }
    const QString contents = QDir::current().absoluteFilePath(QString::fromLatin1(kHtmlHelpContents));
    if (QFileInfo::exists(contents) && OpenPage(owner, contents.toStdString())) return {};
    // Said only of the files that are there: started outside its launcher, the folder may hold none.
    const std::string folder = QDir::toNativeSeparators(QDir::currentPath()).toStdString();
    const std::string pages = QDir::toNativeSeparators(QString::fromLatin1(kHtmlHelpContents)).toStdString();
    QStringList present;
    if (QFileInfo::exists(QDir::current().absoluteFilePath(QString::fromLatin1(kHelpFileName))))
        present << QString::fromLatin1(kHelpFileName);
    if (QFileInfo::exists(contents)) present << QString::fromStdString(pages);
    if (present.isEmpty())
        return "Не удалось открыть справку: в папке " + folder + " нет файлов справки (" + kHelpFileName + " и " +
               pages + ").";
    return "Не удалось открыть справку: на этом компьютере нет программы, которая её показывает. "
           "Файлы справки находятся в папке " +
           folder + " (" + present.join(QStringLiteral(" и ")).toStdString() + ").";
}

std::string OpenMakerSite(QWidget* owner) {
    // The browser opens a window of its own; the shell is asked not to show one for the call.
    if (InstalledOpener()) {
        Open(owner, kMakerSiteUrl, false);
        return {};
    }
    if (OpenedByDesktop(owner, kMakerSiteUrl, false)) return {};
    return std::string("Не удалось открыть сайт программы: на этом компьютере не найден браузер. Адрес сайта: ") +
           kMakerSiteUrl;
}
