#include "app/main/THandlerGuard.h"

#include "app/main/TMessageBoxes.h"

#include <exception>

namespace {
int Depth = 0;  // handlers running, one inside another through a box's or a wait's event loop

void Report(QWidget* owner, const QString& message) noexcept {
    // Showing the box can fail in turn (out of memory); then there is nothing left to tell.
    try {
        TMessageBoxes::ShowError(owner, message);
    } catch (...) {
    }
}
}  // namespace

bool THandlerGuard::Busy() noexcept { return Depth > 0; }

bool THandlerGuard::Run(QWidget* owner, const std::function<void()>& handler) noexcept {
    struct TDepth {
        TDepth() { ++Depth; }
        ~TDepth() { --Depth; }
    } depth;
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
