/*
 * Builds the icon from two PNG resources, registering them first; a size that fails to decode is
 * skipped, so the icon may be empty.
 */
#include "app/about/ApplicationIcon.h"

#include "app/about/AboutResources.h"
#include "app/about/PngResource.h"

#include <QPixmap>

QIcon ApplicationIcon() {
    EnsureAboutResources();
    QIcon icon;
    for (const QString& file :
         {QStringLiteral(":/about/icons/ordelin-16.png"), QStringLiteral(":/about/icons/ordelin-32.png")}) {
        const QImage image = PngResource(file);
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
