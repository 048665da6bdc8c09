#pragma once
// How our menus are drawn in the Office XP manner: an icon column of fixed width in the button-face
// colour holding the item's image, the text beside it on the lighter menu colour, the item under
// the mouse in a pale highlight with a highlight border, and a flat one-pixel drop-down border.
#include <QProxyStyle>

class TXPMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit TXPMenuStyle(int iconWidth);

    int IconWidth() const { return FIconWidth; }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    static QColor MenuColour(const QPalette& palette);
    void DrawBackground(const QRect& rect, const QPalette& palette, QPainter* painter) const;
    void DrawItem(const class QStyleOptionMenuItem& item, QPainter* painter) const;

    int FIconWidth;
};
