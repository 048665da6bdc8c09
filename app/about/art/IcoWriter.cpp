/*
 * Reduces images to the 16-colour palette, either as the bytes of a Windows .ico or as an indexed
 * QImage. Both ways share the nearest-colour search and the alpha threshold, so they agree on
 * which pixels are transparent and what colour the others take. The .ico needs its bodies built
 * first, because the directory written ahead of them states the size and offset of each.
 */
#include "IcoWriter.h"

#include "Vga16Palette.h"

#include <QBuffer>
#include <QDataStream>

#include <limits>

namespace {

// Compares squared RGB distances, at most 3 * 255 * 255 = 195075, so an int is enough. On a tie
// the lower index stays. Alpha is ignored, so callers test for transparency first.
int NearestPaletteIndex(QRgb colour) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < int(kVga16Palette.size()); ++i) {
        const int dr = qRed(colour) - qRed(kVga16Palette[std::size_t(i)]);
        const int dg = qGreen(colour) - qGreen(kVga16Palette[std::size_t(i)]);
        const int db = qBlue(colour) - qBlue(kVga16Palette[std::size_t(i)]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool Transparent(QRgb colour) { return qAlpha(colour) < 128; }

// Bitmap rows are padded to a multiple of 4 bytes: 16 pixels take 8 bytes at 4 bits each, and 4
// bytes, not 2, at 1 bit each.
int RowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// BITMAPINFOHEADER, palette, 4-bit colour rows and 1-bit mask rows, both bottom-up.
QByteArray IconImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const int colourRow = RowBytes(w, 4);
    const int maskRow = RowBytes(w, 1);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The height is doubled because the format counts colour and mask rows together. A 16 x 16
    // image has (8 + 4) * 16 = 192 bytes of pixel data.
    out << quint32(40) << qint32(w) << qint32(h * 2) << quint16(1) << quint16(4) << quint32(0)
        << quint32(colourRow * h + maskRow * h) << qint32(0) << qint32(0) << quint32(16) << quint32(0);
    for (QRgb colour : kVga16Palette) {
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Masked pixels must be black: Windows combines the colour with the background by XOR
            // there, and any other value would tint it.
            const int index = Transparent(pixel) ? 0 : NearestPaletteIndex(pixel);
            // Two pixels share a byte, the left one in the high half.
            row[x / 2] = char(uchar(row[x / 2]) | (x % 2 == 0 ? index << 4 : index));
        }
        out.writeRawData(row.constData(), row.size());
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < w; ++x) {
            if (Transparent(image.pixel(x, y))) {
                // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
            }
        }
        out.writeRawData(row.constData(), row.size());
    }
    return bytes;
}

}  // namespace

QByteArray WriteIco16Colours(const QList<QImage>& images) {
    QList<QByteArray> bodies;
    for (const QImage& image : images) {
        bodies.append(IconImage(image));
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    // Bodies start after a 6-byte header and 16 bytes for each directory entry, so with two images
    // the first lies at 38.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QImage& image = images[i];
        // Width and height 256 would be stored as 0; our icons are far smaller.
        out << quint8(image.width()) << quint8(image.height()) << quint8(16) << quint8(0) << quint16(1) << quint16(4)
            << quint32(bodies[i].size()) << offset;
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray& body : bodies) {
        out.writeRawData(body.constData(), body.size());
    }
    return bytes;
}

QImage ToIndexed16(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Filled in order of first appearance, so it holds only colours the image uses, and its
    // indexes differ from the palette's.
    QList<QRgb> table;
    QImage indexed(image.size(), QImage::Format_Indexed8);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const QRgb colour =
                Transparent(pixel) ? qRgba(0, 0, 0, 0) : kVga16Palette[std::size_t(NearestPaletteIndex(pixel))];
            qsizetype index = table.indexOf(colour);
            if (index < 0) {
                table.append(colour);
                index = table.size() - 1;
            }
            // Must come before setPixel, which rejects an index that is not yet in the image's
            // colour table.
            indexed.setColorTable(table);
            indexed.setPixel(x, y, uint(index));
        }
    }
    return indexed;
}
