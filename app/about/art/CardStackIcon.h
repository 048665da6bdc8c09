#pragma once
// The program's icon, a stack of three index cards, drawn pixel by pixel for 16 and 32 pixels in the
// 16 icon colours; and the same stack drawn smoothly at any size for the About picture.

#include <QImage>
#include <QPainter>
#include <QRectF>

// 16 or 32: an ARGB image whose pixels are fully transparent or one of the 16 icon colours.
QImage DrawCardStackIcon(int size);
// The 32-pixel design scaled into `area`, antialiased.
void PaintCardStack(QPainter& painter, const QRectF& area);
