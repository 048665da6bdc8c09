// The POSIX body reads the variables Qt itself would look at; the Windows body has nothing to check.
#include "platform/Display.h"

#include <cstdlib>
#include <initializer_list>

namespace ordelin::platform {

bool HasDisplay() {
#ifdef _WIN32
    return true;
#else
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
#endif
}

}  // namespace ordelin::platform
