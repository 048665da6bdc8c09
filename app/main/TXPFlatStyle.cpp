/*
 * Paints buttons, combo boxes, line edits, frames and progress bars flat, as a layer over
 * QProxyStyle: each draw method picks out the elements it paints itself and hands the others to
 * the base class. Colours are read from the palette in the style option at every paint, so a
 * palette change needs no extra work here. polish switches on hover events, and the state flags
 * that follow from them choose the fills and, through IsHot, the border colour.
 */
#include "app/main/TXPFlatStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace {
// Mixes channel by channel: with amountOfA at 0.25, a channel of 0.0 in a and 1.0 in b gives 0.75.
// Keep the share between 0 and 1, so that the result stays between the two colours. Alpha is not
// carried over; the result is opaque.
QColor Blend(const QColor& a, const QColor& b, double amountOfA) {
    const double t = amountOfA;
    return QColor::fromRgbF(static_cast<float>(a.redF() * t + b.redF() * (1 - t)),
                            static_cast<float>(a.greenF() * t + b.greenF() * (1 - t)),
                            static_cast<float>(a.blueF() * t + b.blueF() * (1 - t)));
}

// A disabled control is never hot, even with the mouse over it.
bool IsHot(const QStyleOption* option) {
    return (option->state & QStyle::State_Enabled) &&
           (option->state & (QStyle::State_MouseOver | QStyle::State_HasFocus));
}

// The one-pixel border: dark when idle, highlight when the control is under the mouse or has focus.
void DrawBorder(const QStyleOption* option, QPainter* painter, const QRect& rect) {
    painter->save();
    painter->setPen(IsHot(option) ? option->palette.color(QPalette::Highlight) : option->palette.color(QPalette::Dark));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's width and height, hence the
    // inset: 100 by 21 is passed as 99 by 20 and fills exactly 100 by 21.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
}  // namespace

void TXPFlatStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The border follows the mouse, so the controls need hover events.
    widget->setAttribute(Qt::WA_Hover, true);
}

void TXPFlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const QPalette& palette = option->palette;
    const QColor highlight = palette.color(QPalette::Highlight);
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
        QColor fill = palette.color(QPalette::Button);
        // Pressed or checked is tested before hover, so a held button keeps the stronger half
        // blend while the mouse is over it.
        if (option->state & (State_Sunken | State_On))
            fill = Blend(highlight, palette.color(QPalette::Base), 0.5);
        else if ((option->state & State_Enabled) && (option->state & State_MouseOver))
            fill = Blend(highlight, palette.color(QPalette::Base), 0.25);
        painter->fillRect(option->rect, fill);
        DrawBorder(option, painter, option->rect);
        return;
    }
    // The panel above already has its border; painting nothing here keeps the base style from
    // adding a bevel or default-button frame over it.
    case PE_FrameButtonBevel:
    case PE_FrameDefaultButton: return;
    case PE_PanelLineEdit:
        painter->fillRect(option->rect, palette.color(QPalette::Base));
        // A frameless edit reports a line width of 0 and gets the fill alone.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            DrawBorder(option, painter, option->rect);
        return;
    case PE_FrameLineEdit:
    case PE_Frame: DrawBorder(option, painter, option->rect); return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void TXPFlatStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const QPalette& palette = option->palette;
    switch (element) {
    case CE_ProgressBarGroove:
        painter->fillRect(option->rect, palette.color(QPalette::Base));
        DrawBorder(option, painter, option->rect);
        return;
    case CE_ProgressBarContents: {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (!bar) break;
        // Two pixels stay free on each side: one for the groove's border, one as a gap.
        const QRect inner = option->rect.adjusted(2, 2, -2, -2);
        const qint64 span = qint64(bar->maximum) - bar->minimum;
        // An empty range, such as 0 to 0, draws no bar and must not reach the division below.
        if (span <= 0 || inner.width() <= 0) return;
        const qint64 done = qBound<qint64>(0, qint64(bar->progress) - bar->minimum, span);
        // Multiplied before dividing, in 64 bits, so no precision is lost early: 445 pixels at 500
        // of 999 give 222.
        const int width = static_cast<int>(inner.width() * done / span);
        painter->fillRect(QRect(inner.left(), inner.top(), width, inner.height()), palette.color(QPalette::Highlight));
        return;
    }
    default: break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TXPFlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (control != CC_ComboBox || !combo) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QPalette& palette = option->palette;
    painter->fillRect(option->rect, palette.color(QPalette::Base));
    const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    QColor fill = palette.color(QPalette::Button);
    if ((option->state & State_Enabled) && (option->state & State_MouseOver))
        fill = Blend(palette.color(QPalette::Highlight), palette.color(QPalette::Base), 0.25);
    // Tested last, so the half blend of an open list replaces the hover blend.
    if (combo->state & State_On) fill = Blend(palette.color(QPalette::Highlight), palette.color(QPalette::Base), 0.5);
    painter->fillRect(arrow, fill);
    painter->save();
    painter->setPen(IsHot(option) ? palette.color(QPalette::Highlight) : palette.color(QPalette::Dark));
    painter->drawLine(arrow.topLeft(), arrow.bottomLeft());
    painter->restore();
    // The outer border comes after the fills, which would otherwise paint over it.
    DrawBorder(option, painter, option->rect);

    QStyleOption mark = *option;
    const int size = 8;
    // center() rounds down, so the added 1 centres an even size: around 8 the mark runs from 5 to
    // 12, whose own center() is again 8.
    mark.rect = QRect(arrow.center().x() - size / 2 + 1, arrow.center().y() - size / 2 + 1, size, size);
    QProxyStyle::drawPrimitive(PE_IndicatorArrowDown, &mark, painter, widget);
}
