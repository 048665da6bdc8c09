#pragma once
// The Office XP look of the main window's controls: buttons, combo boxes, edits, the list view and
// the progress bar drawn flat, with one-pixel borders and a pale highlight under the mouse.
// Everything else is left to the application's style.
#include <QProxyStyle>

class TXPFlatStyle : public QProxyStyle {
    Q_OBJECT

public:
    TXPFlatStyle() = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};
