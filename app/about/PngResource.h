#pragma once
// A PNG from the program's resources, decoded with libpng. Qt's own reader asks every image format
// plugin it has whether the data is theirs before it reads, format named or not, and so loads each of
// them (the SVG one brings the whole SVG library) at the program's start, for two icons.
#include <QImage>
#include <QString>

// The picture, non-premultiplied RGBA; a null image when the resource is missing or no PNG.
QImage PngResource(const QString& resource);
