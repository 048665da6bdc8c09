// The module's entry: the window's sync made for the window that loaded it. The store, the handler guard
// and the message boxes it calls bind to the program's own (the program exports its symbols), so a box
// it shows and a handler it waits for are the window's.
#include "app/main/TWindowSync.h"

extern "C" Q_DECL_EXPORT IWindowSync* ordelin_create_window_sync(QWidget* window, ITaskView& view, TTaskStore& store,
                                                                 QTreeWidget* list, std::function<bool()> officeXP) {
    return new TWindowSync(window, view, store, list, std::move(officeXP));
}
