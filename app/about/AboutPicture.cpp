/*
 * Registers the resources before opening the JPEG among them, since its path resolves only after
 * that, then decodes it whole from memory.
 */
#include "app/about/AboutPicture.h"

#include "app/about/AboutResources.h"
#include "app/about/JpegDecoder.h"

#include <QFile>

QString AboutPicturePath() { return QStringLiteral(":/about/about.jpg"); }

QImage AboutPicture() {
    EnsureAboutResources();
    QFile file(AboutPicturePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return DecodeJpeg(file.readAll());
}
