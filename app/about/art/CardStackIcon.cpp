/*
 * Draws one three-card design in two ways: as whole-pixel rectangles in palette colours for the
 * icons, and as antialiased strokes in a scaled coordinate system for the picture. Both take their
 * measures from the same kind of layout and paint from back to front, so that each later card
 * covers part of the earlier ones and the front card can have its own line colour.
 */
#include "CardStackIcon.h"

#include "Vga16Palette.h"

#include <QColor>

namespace {

// Line rows count from the card's top, and entries past ruledCount are ignored. The shadow reaches
// one pixel beyond the card, so left + width + 1 must not pass the icon's size, nor top + height +
// 1.
struct TCardLayout {
    int width;
    int height;
    int cardLeft[3];  // back, middle, front
    int cardTop[3];
    int headerLine;  // the red line, rows below the card's top
    int ruledLines[3];
    int ruledCount;
    int lineInset;
};

// Pixel layouts hinted by hand for each size, so lines stay one pixel wide and crisp.
constexpr TCardLayout kLayout32{22, 15, {8, 5, 2}, {4, 9, 14}, 3, {6, 9, 12}, 3, 2};
// The tightest fit: the back card's shadow ends at 5 + 10 + 1 = 16, and the front card's at 7 + 8
// + 1 = 16. The third ruled line is only a filler.
constexpr TCardLayout kLayout16{10, 8, {5, 3, 1}, {1, 4, 7}, 2, {4, 6, 0}, 2, 2};

const QColor kBlack = QColor::fromRgb(kVga16Palette[0]);
const QColor kGrey = QColor::fromRgb(kVga16Palette[8]);
const QColor kWhite = QColor::fromRgb(kVga16Palette[15]);
const QColor kRed = QColor::fromRgb(kVga16Palette[9]);
const QColor kBlue = QColor::fromRgb(kVga16Palette[12]);
const QColor kSilver = QColor::fromRgb(kVga16Palette[7]);

// The order matters: the border hides all of the shadow but a strip at the right and bottom, and
// the white leaves one pixel of border. In the larger layout the lines are 22 - 2 * 2 = 18 pixels
// wide.
void DrawCard(QPainter& p, const TCardLayout& l, int left, int top, bool front) {
    p.fillRect(left + 1, top + 1, l.width, l.height, kGrey);  // shadow
    p.fillRect(left, top, l.width, l.height, kBlack);         // border
    p.fillRect(left + 1, top + 1, l.width - 2, l.height - 2, kWhite);
    const int lineLeft = left + l.lineInset;
    const int lineWidth = l.width - 2 * l.lineInset;
    p.fillRect(lineLeft, top + l.headerLine, lineWidth, 1, kRed);
    for (int i = 0; i < l.ruledCount; ++i) {
        p.fillRect(lineLeft, top + l.ruledLines[i], lineWidth, 1, front ? kBlue : kSilver);
    }
}

}  // namespace

QImage DrawCardStackIcon(int size) {
    const TCardLayout& layout = size == 16 ? kLayout16 : kLayout32;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Smoothing would mix in colours from outside the palette.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int card = 0; card < 3; ++card) {
        DrawCard(p, layout, layout.cardLeft[card], layout.cardTop[card], card == 2);
    }
    return image;
}

void PaintCardStack(QPainter& painter, const QRectF& area) {
    painter.save();
    painter.translate(area.topLeft());
    // From here on a unit is one pixel of the 32-pixel design, and pen widths scale too: an area
    // 50 wide gives a factor of 1.5625, so the 0.6 border comes out about 0.94 pixels wide.
    painter.scale(area.width() / 32.0, area.height() / 32.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const TCardLayout& l = kLayout32;
    for (int card = 0; card < 3; ++card) {
        const QRectF body(l.cardLeft[card], l.cardTop[card], l.width, l.height);
        painter.fillRect(body.translated(0.8, 0.8), QColor(0, 0, 0, 70));
        painter.setPen(QPen(kBlack, 0.6));
        painter.setBrush(card == 2 ? QColor(255, 255, 250) : QColor(250, 250, 240));
        painter.drawRect(body);
        const double left = body.left() + l.lineInset;
        const double right = body.right() - l.lineInset;
        painter.setPen(QPen(kRed, 0.7));
        painter.drawLine(QPointF(left, body.top() + l.headerLine + 0.5),
                         QPointF(right, body.top() + l.headerLine + 0.5));
        painter.setPen(QPen(card == 2 ? QColor(60, 90, 200) : QColor(170, 180, 200), 0.5));
        for (int i = 0; i < l.ruledCount; ++i) {
            const double y = body.top() + l.ruledLines[i] + 0.5;
            painter.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }
    painter.restore();
}
