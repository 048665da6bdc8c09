/*
 * Registers the resources, then loads two sizes into one icon, so Qt can pick whichever fits.
 */
#include "app/about/ApplicationIcon.h"

#include "app/about/AboutResources.h"

QIcon ApplicationIcon() {
    EnsureAboutResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/about/icons/ordelin-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/about/icons/ordelin-32.png"), QSize(32, 32));
    return icon;
}
