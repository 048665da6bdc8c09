/*
 * Turns raw pixel resources into icons. A picture name and a pixel size give a resource path,
 * Picture checks and copies the bytes behind it, and MakeIcon gathers the sizes into one QIcon.
 * The constructor does this once for the list pictures, which Icon and StatusIcon then hand out by
 * index, while button icons are built anew on each call. A picture that cannot be read is skipped
 * without an error, so the icon lacks that size or is null.
 */
#include "app/main/TImageList.h"

#include <QPixmap>
#include <QResource>

namespace {
// Drawn for the usual scale factors, so that the pictures stay sharp on high-DPI screens.
constexpr int kScales[] = {1, 2};

// The order must follow TImageIndex, since a position here is both image index and task status:
// "tick" at 5 is iiTick.
constexpr const char* kImageFiles[TImageList::Count] = {
    "notebook", "cross", "bulb", "book", "globe", "tick", "dustbin",
};
}  // namespace

TImageList::TImageList() {
    for (int i = 0; i < Count; ++i) FIcons[static_cast<std::size_t>(i)] = MakeIcon(kImageFiles[i], false);
}

QString TImageList::Resource(const char* name, int size) {
    // Made by the build from images/<name>.svg (pictures/render_pictures.cpp).
    return QStringLiteral(":/ordelin/images/%1-%2.rgba").arg(QLatin1String(name)).arg(size);
}

QImage TImageList::Picture(const QString& resource, int size) {
    const QResource stored(resource);
    const QByteArray pixels = stored.isValid() ? stored.uncompressedData() : QByteArray();
    // Four bytes per pixel, so size 16 needs exactly 1024 bytes and size 32 needs 4096. Any other
    // length, such as the empty array of a missing resource, gives a null image instead of a read
    // past the data.
    if (size <= 0 || pixels.size() != qsizetype(size) * size * 4) return {};
    // A copy: the image then owns its pixels whatever the resource's storage.
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), size, size, size * 4,
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

QString TImageList::ImageResource(int index, int size) {
    if (index < 0 || index >= Count) return {};
    return Resource(kImageFiles[index], size);
}

namespace {
const char* ButtonFile(TImageList::TButtonPicture picture) {
    switch (picture) {
    case TImageList::bpNotebook: return kImageFiles[TImageList::iiNotebook];
    case TImageList::bpRedTick: return "redtick";
    case TImageList::bpEnvelope: return "envelope";
    }
    // Reached only by a value outside the enum; the callers turn the null into an empty path or a
    // null icon.
    return nullptr;
}
}  // namespace

QString TImageList::ButtonResource(TButtonPicture picture, int size) {
    const char* name = ButtonFile(picture);
    return name ? Resource(name, size) : QString();
}

QIcon TImageList::Icon(int index) const {
    if (index < 0 || index >= Count) return {};
    return FIcons[static_cast<std::size_t>(index)];
}

std::optional<int> TImageList::StatusImage(int status) {
    if (status < 0 || status >= Count) return std::nullopt;
    return status;
}

QString TImageList::StatusWord(int status) {
    switch (status) {
    case iiNotebook: return QStringLiteral("активное");
    case iiCross: return QStringLiteral("отменено");
    case iiBulb: return QStringLiteral("важное");
    case iiTick: return QStringLiteral("выполнено");
    default: return {};
    }
}

QIcon TImageList::StatusIcon(int status) const {
    const auto image = StatusImage(status);
    return image ? Icon(*image) : QIcon();
}

QIcon TImageList::ButtonIcon(TButtonPicture picture) {
    const char* name = ButtonFile(picture);
    return name ? MakeIcon(name, true) : QIcon();
}

QImage TImageList::Greyed(const QImage& image) {
    // Leaves the premultiplied form, so the grey comes from the pixel's own colour and may exceed
    // its alpha.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            // Lifted towards white so that the disabled picture reads as faded, not just colourless.
            const int level = 96 + qGray(p) * 5 / 8;
            // Black gives 96 and white 96 + 159 = 255, so the level always fits a byte.
            line[x] = qRgba(level, level, level, qAlpha(p));
        }
    }
    return grey;
}

QIcon TImageList::MakeIcon(const char* name, bool withGreyedTwin) {
    QIcon icon;
    for (const int scale : kScales) {
        const QImage image = Picture(Resource(name, Width * scale), Width * scale);
        if (image.isNull()) continue;
        // QIcon picks the size that fits the screen's scale factor itself.
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        if (withGreyedTwin) icon.addPixmap(QPixmap::fromImage(Greyed(image)), QIcon::Disabled);
    }
    return icon;
}
