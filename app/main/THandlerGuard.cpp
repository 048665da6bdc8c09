#include "app/main/THandlerGuard.h"

#include "app/main/TMessageBoxes.h"

#include <exception>

namespace {
void Report(QWidget* owner, const QString& message) noexcept {
    // Showing the box can fail in turn (out of memory); then there is nothing left to tell.
    try {
        TMessageBoxes::ShowError(owner, message);
    } catch (...) {
    }
}
}  // namespace

bool THandlerGuard::Run(QWidget* owner, const std::function<void()>& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        Report(owner, QString::fromUtf8(e.what()));
    } catch (...) {
        Report(owner, QStringLiteral("Unknown failure"));
    }
    return false;
}
