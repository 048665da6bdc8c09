/*
 * Checks the icon directory, then decodes each image from palette, colour rows and mask rows into
 * ARGB pixels. Sizes and offsets are tested before the bytes they cover are read, and one bad
 * entry makes the whole result empty.
 */
#include "IcoReader.h"

#include <QtEndian>

namespace {

// Neither reader checks bounds; the caller tests the size first.
quint16 U16(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); }
quint32 U32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }

}  // namespace

QList<TIcoImage> ReadIco(const QByteArray& d) {
    if (d.size() < 6 || U16(d, 0) != 0 || U16(d, 2) != 1) {
        return {};
    }
    const int count = U16(d, 4);
    if (d.size() < 6 + 16 * qsizetype(count)) {
        return {};
    }
    QList<TIcoImage> images;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * qsizetype(i);
        TIcoImage icon;
        // The directory has one byte for a side, so 0 stands for 256.
        icon.width = uchar(d[entry]) == 0 ? 256 : uchar(d[entry]);
        icon.height = uchar(d[entry + 1]) == 0 ? 256 : uchar(d[entry + 1]);
        icon.colourCount = uchar(d[entry + 2]);
        const qsizetype size = U32(d, entry + 8);
        const qsizetype offset = U32(d, entry + 12);
        // 40 bytes of bitmap header and 64 of palette, 16 colours of 4 bytes each, are the least
        // an image needs.
        if (offset + size > d.size() || size < 40 + 64) {
            return {};
        }
        // The bitmap header counts colour and mask rows together, hence twice the height.
        if (U32(d, offset) != 40 || qint32(U32(d, offset + 4)) != icon.width ||
            qint32(U32(d, offset + 8)) != icon.height * 2) {
            return {};
        }
        icon.bitCount = U16(d, offset + 14);
        if (icon.bitCount != 4) {
            return {};
        }
        QList<QRgb> palette;
        for (int c = 0; c < 16; ++c) {
            const qsizetype at = offset + 40 + 4 * c;
            // Palette entries are stored blue, green, red.
            palette << qRgb(uchar(d[at + 2]), uchar(d[at + 1]), uchar(d[at]));
        }
        // Rows are padded to four bytes: at width 16 a colour row takes 8 bytes and a mask row 4.
        const qsizetype colourRow = ((icon.width * 4 + 31) / 32) * 4;
        const qsizetype maskRow = ((icon.width + 31) / 32) * 4;
        const qsizetype colours = offset + 40 + 64;
        const qsizetype mask = colours + colourRow * icon.height;
        if (mask + maskRow * icon.height > offset + size) {
            return {};
        }
        icon.image = QImage(icon.width, icon.height, QImage::Format_ARGB32);
        for (int y = 0; y < icon.height; ++y) {
            const int row = icon.height - 1 - y;  // bottom-up
            for (int x = 0; x < icon.width; ++x) {
                const uchar pair = uchar(d[colours + colourRow * row + x / 2]);
                // Two pixels share a byte, the left one in the high half; in the mask the leftmost
                // pixel is the highest bit.
                const int index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
                const bool transparent = (uchar(d[mask + maskRow * row + x / 8]) & (0x80 >> (x % 8))) != 0;
                icon.image.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : palette[index]);
            }
        }
        images << icon;
    }
    return images;
}
