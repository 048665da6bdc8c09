#pragma once
// Windows .ico writer for 16-colour icons: each image as a 4-bit bitmap in the 16 icon colours with a
// one-bit transparency mask.

#include <QByteArray>
#include <QImage>
#include <QList>

// Pixels with alpha below 128 become transparent; the others take the nearest of the 16 icon colours.
QByteArray WriteIco16Colours(const QList<QImage>& images);

// The same reduction as a Qt image: an 8-bit indexed image with at most 16 entries (a transparent
// one among them when the icon has transparent pixels), which the PNG writer stores as a 16-colour PNG.
QImage ToIndexed16(const QImage& image);
