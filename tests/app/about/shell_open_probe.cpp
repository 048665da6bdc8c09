// Windows side of the shell's "open", run under Wine by CheckShellOpen.cmake: a help file that is not
// in the current directory must come back as a failure, without the call hanging on a dialog.
#include "platform/ShellOpen.h"

#include <cstdio>

int main() {
    const TShellOpenResult missing = ShellOpen(nullptr, "Ordelin-missing-help.chm", true);
    std::printf("missing file: %d\n", int(missing));
    return missing == TShellOpenResult::sorFailed ? 0 : 1;
}
