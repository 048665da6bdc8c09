#include "app/about/AboutResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace; it registers the compiled about.qrc.
void EnsureAboutResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    (void)registered;
}
