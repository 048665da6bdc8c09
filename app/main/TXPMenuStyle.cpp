/*
 * Measures and paints menus: a tinted icon column on the left, then the text, the shortcut and a
 * submenu arrow. sizeFromContents reserves the room that DrawItem later fills, both from the same
 * gaps and FIconWidth, so a change to one layout must be made in the other. Colours are mixed from
 * the option's palette at each paint, and the icon width is the one value kept. Elements not
 * handled here go on to QProxyStyle.
 */
#include "app/main/TXPMenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
constexpr int kTextGap = 8;    // between the icon column and the text
constexpr int kRightGap = 20;  // room for a submenu arrow
constexpr int kSeparatorHeight = 5;
constexpr int kIconSize = 16;

QColor Blend(const QColor& a, const QColor& b, double amountOfA) {
    const double t = amountOfA;
    return QColor::fromRgbF(static_cast<float>(a.redF() * t + b.redF() * (1 - t)),
                            static_cast<float>(a.greenF() * t + b.greenF() * (1 - t)),
                            static_cast<float>(a.blueF() * t + b.blueF() * (1 - t)));
}
}  // namespace

TXPMenuStyle::TXPMenuStyle(int iconWidth) : FIconWidth(iconWidth) {}

// The panel width of 1 matches the one-pixel line drawn for PE_FrameMenu, and the icon size
// matches the square DrawItem paints into.
int TXPMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin: return 1;
    case PM_SmallIconSize: return kIconSize;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// For menu items the incoming size is ignored. With an icon column of 24, a text 100 wide and a
// shortcut 40 wide, the width is 24 + 8 + 100 + (40 + 16) + 20 = 208; without the shortcut it is
// 152. The height never falls below the column width less 2: a font 12 high gives 22, not 20.
QSize TXPMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item) return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) return {FIconWidth + kTextGap, kSeparatorHeight};
    const QFontMetrics& metrics = item->fontMetrics;
    QString text = item->text;
    int shortcut = 0;
    if (const auto tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = metrics.horizontalAdvance(text.mid(tab + 1)) + kTextGap * 2;
        text = text.left(tab);
    }
    const int width = FIconWidth + kTextGap + metrics.horizontalAdvance(text) + shortcut + kRightGap;
    const int height = qMax(metrics.height() + 8, FIconWidth - 2);
    return {width, height};
}

// Three parts Base to one part Button: channels of 1.0 and 0.8 give 0.95.
QColor TXPMenuStyle::MenuColour(const QPalette& palette) {
    return Blend(palette.color(QPalette::Active, QPalette::Base), palette.color(QPalette::Active, QPalette::Button),
                 0.75);
}

void TXPMenuStyle::DrawBackground(const QRect& rect, const QPalette& palette, QPainter* painter) const {
    // Always the active colours: a disabled item's option carries the disabled group, whose greyer
    // base would draw the item as a band that looks highlighted.
    painter->fillRect(rect, MenuColour(palette));
    // Painted second, over the left end of the full fill.
    painter->fillRect(QRect(rect.left(), rect.top(), FIconWidth, rect.height()),
                      palette.color(QPalette::Active, QPalette::Button));
}

void TXPMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    switch (element) {
    case PE_PanelMenu: DrawBackground(option->rect, option->palette, painter); return;
    case PE_FrameMenu: {
        // Flat: one line in the dark shadow colour, no bevel.
        painter->save();
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so it is shrunk
        // by one to keep the right and bottom lines inside.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void TXPMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    // Filled like the items, so the icon column runs on through space no item covers.
    if (element == CE_MenuEmptyArea) {
        DrawBackground(option->rect, option->palette, painter);
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item) {
        // DrawItem changes pen, brush and font and may return early, so the painter is saved and
        // restored around it here.
        painter->save();
        DrawItem(*item, painter);
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Paints from back to front: background, selection, check box, icon or mark, text, arrow. Moving a
// step up would let a later fill cover it.
void TXPMenuStyle::DrawItem(const QStyleOptionMenuItem& item, QPainter* painter) const {
    const QPalette& palette = item.palette;
    const QRect r = item.rect;
    DrawBackground(r, palette, painter);

    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        painter->setPen(palette.color(QPalette::Mid));
        // In a separator 5 high the line falls on the third row, and it starts where the text
        // does, leaving the icon column unbroken.
        const int y = r.center().y();
        painter->drawLine(r.left() + FIconWidth + kTextGap, y, r.right(), y);
        return;
    }

    const bool enabled = item.state & State_Enabled;
    // A disabled item shows no selection even when its state carries the flag.
    const bool selected = enabled && (item.state & State_Selected);
    const QColor highlight = palette.color(QPalette::Highlight);
    if (selected) {
        painter->setPen(highlight);
        painter->setBrush(Blend(highlight, palette.color(QPalette::Base), 0.3));
        // In a row 100 wide the outline covers columns 1 to 98, one pixel free at either side, and
        // takes the full height.
        painter->drawRect(r.adjusted(1, 0, -2, -1));
    }

    const QRect column(r.left(), r.top(), FIconWidth, r.height());
    const bool checked = item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked;
    if (checked) {
        // A checked item: a pale box in the icon column with a highlight border.
        painter->setPen(highlight);
        // On a selected row, itself 0.3 highlight, the box needs the stronger 0.5 to stand out.
        painter->setBrush(Blend(highlight, palette.color(QPalette::Base), selected ? 0.5 : 0.2));
        painter->drawRect(column.adjusted(2, 2, -3, -3));
    }
    if (!item.icon.isNull()) {
        const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        // QRect::center rounds down, hence the + 1: in a column of 24 the centre is 11, so the
        // icon starts at 4 and ends at 19, with 4 pixels free on both sides. An item's icon takes
        // the place of the mark, so a checked item with an icon shows its state by the box alone.
        const QRect iconRect(column.center().x() - kIconSize / 2 + 1, column.center().y() - kIconSize / 2 + 1,
                             kIconSize, kIconSize);
        item.icon.paint(painter, iconRect, Qt::AlignCenter, mode);
    } else if (checked) {
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor mark = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text);
        // The floating-point centre is exact: 12.0 for a column of 24 starting at 0. The tick then
        // runs from x 8 through 11 to 16.
        const QPointF c = QRectF(column).center();
        // Exclusive items get a dot, other checkable ones a tick.
        if (item.checkType == QStyleOptionMenuItem::Exclusive) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            painter->drawEllipse(c, 3.0, 3.0);
        } else {
            QPen pen(mark, 2.0);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPolyline(QPolygonF({c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)}));
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    QString text = item.text;
    QString shortcut;
    // Must split at the first tab just as sizeFromContents does: "Open\tCtrl+O" becomes "Open" and
    // "Ctrl+O".
    if (const auto tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        shortcut = text.mid(tab + 1);
        text = text.left(tab);
    }
    // Disabled text halfway between the text and the menu colour: plainly faint, still readable
    // (the disabled group's own text colour nearly vanishes on the menu).
    const QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor textColour = enabled ? ink : Blend(ink, MenuColour(palette), 0.5);
    painter->setPen(textColour);
    painter->setFont(item.font);
    // In the row of 208 this leaves 156: text 100, a gap of 16 and the shortcut of 40, which is
    // drawn against the right edge of the same rectangle.
    const QRect textRect = r.adjusted(FIconWidth + kTextGap, 0, -kRightGap, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic | Qt::TextSingleLine, text);
    if (!shortcut.isEmpty())
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shortcut);

    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        // Copying into the plain option keeps the item's palette and state; the rectangle alone is
        // replaced. In a row 208 wide the arrow takes columns 193 to 200, inside the 20 pixels the
        // text leaves free.
        QStyleOption arrow = item;
        arrow.rect = QRect(r.right() - kRightGap + 6, r.center().y() - 4, 8, 8);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, nullptr);
    }
}
