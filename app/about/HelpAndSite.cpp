#include "app/about/HelpAndSite.h"

#include "app/about/MakerContacts.h"

#include <QWidget>

#include <utility>

#ifdef _WIN32
#include "platform/ShellOpen.h"
#else
#include "app/about/DesktopUrl.h"
#include <QDesktopServices>
#endif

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

}  // namespace

void SetDesktopOpener(DesktopOpener opener) { InstalledOpener() = std::move(opener); }

void OpenWithDesktop(QWidget* owner, const std::string& target, bool show) {
    // Whether anything opened is not reported: the desktop shows its own message if it has one.
#ifdef _WIN32
    void* ownerWindow = owner != nullptr ? reinterpret_cast<void*>(owner->window()->winId()) : nullptr;
    (void)ShellOpen(ownerWindow, target, show);
#else
    (void)owner;
    (void)show;
    (void)QDesktopServices::openUrl(DesktopUrl(target));
#endif
}

void OpenHelpFile(QWidget* owner) { Open(owner, kHelpFileName, true); }

void OpenMakerSite(QWidget* owner) {
    // The browser opens a window of its own; the shell is asked not to show one for the call.
    Open(owner, kMakerSiteUrl, false);
}
