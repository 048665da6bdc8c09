/*
 * Decodes a resource with libpng's simplified API in two steps, header first, so the size is
 * checked before any pixels are allocated.
 */
#include "app/about/PngResource.h"

#include <QResource>

#include <png.h>

#include <cstring>

QImage PngResource(const QString& resource) {
    const QResource stored(resource);
    if (!stored.isValid()) return {};
    // libpng reads from these bytes in place until the second step ends, so they must outlive it.
    const QByteArray data = stored.uncompressedData();
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.constData(), static_cast<std::size_t>(data.size()))) return {};
    // The program's icons are small; anything past this is no picture of ours.
    if (png.width == 0 || png.height == 0 || png.width > 1024 || png.height > 1024) {
        png_image_free(&png);
        return {};
    }
    png.format = PNG_FORMAT_RGBA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_RGBA8888);
    if (image.isNull() ||
        !png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    // No free here: a finished read has already released libpng's own state.
    return image;
}
