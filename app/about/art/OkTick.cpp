/*
 * Paints a 16 x 16 tick on a transparent background by stroking one path twice with different
 * pens. The stroke drawn first shows only where the second does not cover it, which makes a dark
 * rim when enabled and a white edge at the lower right when disabled. The order of the two strokes
 * therefore matters.
 */
#include "OkTick.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

// Even the widest pen, 3.6, stays inside the image: its right edge is 13.5 + 1.8 = 15.3.
QPainterPath TickPath() {
    QPainterPath path;
    path.moveTo(2.5, 8.5);
    path.lineTo(6.0, 12.0);
    path.lineTo(13.5, 3.5);
    return path;
}

}  // namespace

QImage DrawOkTick(bool enabled) {
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath tick = TickPath();
    if (enabled) {
        p.setPen(QPen(QColor(128, 0, 0), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
        // The rim left visible is (3.6 - 2.2) / 2 = 0.7 pixel on each side.
        p.setPen(QPen(QColor(230, 20, 20), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    } else {
        // The classic greyed picture: a white copy one pixel down and right under a grey one.
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick.translated(1, 1));
        p.setPen(QPen(QColor(128, 128, 128), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    return image;
}
