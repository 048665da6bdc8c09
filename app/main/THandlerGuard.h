#pragma once
// The one place where a failure that no handler caught ends: it is shown in the application's error
// box and the program carries on. Nothing thrown by a handler may cross the Qt event loop.
#include <functional>

class QWidget;

class THandlerGuard {
public:
    // Runs the handler; on any failure shows the error box owned by `owner` and returns false.
    static bool Run(QWidget* owner, const std::function<void()>& handler) noexcept;
    // Whether a handler is running now, also one that waits in a box or a dialog: work posted from
    // another thread (a background sync's save) must not start inside it.
    static bool Busy() noexcept;
};
