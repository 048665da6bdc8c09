#pragma once
// Reads the images of a 16-colour Windows .ico (4-bit colour bitmap plus 1-bit mask) for the tests, so
// the icon file is checked byte by byte and not through the toolkit's own reader.

#include <QByteArray>
#include <QImage>
#include <QList>

struct TIcoImage {
    int width = 0;
    int height = 0;
    int colourCount = 0;  // as the directory entry states it
    int bitCount = 0;     // as the bitmap header states it
    QImage image;         // ARGB32, transparent where the mask says so
};

// Empty when the data is not an icon file of this kind.
QList<TIcoImage> ReadIco(const QByteArray& data);
