// The window's sync linked into the program itself (the tests): registered before main, so the window
// takes it in place of the module.
#include "app/main/TWindowSync.h"
#include "app/main/TWindowSyncLoader.h"

namespace {

IWindowSync* MakeWindowSync(QWidget* window, ITaskView& view, TTaskStore& store, QTreeWidget* list,
                            std::function<bool()> officeXP) {
    return new TWindowSync(window, view, store, list, std::move(officeXP));
}

const bool registered = (TWindowSyncLoader::Register(&MakeWindowSync), true);

}  // namespace
