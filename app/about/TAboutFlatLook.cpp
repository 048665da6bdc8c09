#include "app/about/TAboutFlatLook.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace {

QColor Blend(const QColor& a, const QColor& b, double share_of_a) {
    const double s = share_of_a;
    return QColor::fromRgbF(float(a.redF() * s + b.redF() * (1 - s)), float(a.greenF() * s + b.greenF() * (1 - s)),
                            float(a.blueF() * s + b.blueF() * (1 - s)));
}

}  // namespace

TAboutFlatLook::TAboutFlatLook(QWidget* window) : QObject(window), FWindow(window) {
    setObjectName(QStringLiteral("XPMenu1"));
    // Active from its creation on: it styles every control that exists at that moment.
    if (FActive && FWindow != nullptr) {
        FWindow->setStyleSheet(StyleSheet());
    }
}

QString TAboutFlatLook::StyleSheet() const {
    const QPalette palette = FWindow != nullptr ? FWindow->palette() : QPalette();
    const QColor face = palette.color(QPalette::Button);
    const QColor text = palette.color(QPalette::ButtonText);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor border = palette.color(QPalette::Dark);
    const QColor hot = Blend(highlight, QColor(Qt::white), 0.3);
    const QColor pressed = Blend(highlight, QColor(Qt::white), 0.55);
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);

    // The window's font is named here as well: a style sheet set on the whole program would otherwise
    // take the window's texts back to the program's default font.
    const QFont font = FWindow != nullptr ? FWindow->font() : QFont();
    const QString fontRule =
        QStringLiteral("QWidget { font-family: \"%1\"; font-size: %2pt; }").arg(font.family()).arg(font.pointSizeF());
    // ".QFrame" names plain frames only, so the labels (frames too) keep their look.
    return fontRule + QStringLiteral(
                          ".QFrame { background: %1; border: 1px solid %2; }"
                          "QPushButton { background: %1; color: %3; border: 1px solid %2; padding: 0 6px; }"
                          "QPushButton:focus { border: 1px solid %5; }"
                          "QPushButton:hover { background: %4; border: 1px solid %5; }"
                          "QPushButton:pressed { background: %6; border: 1px solid %5; }"
                          "QPushButton:disabled { color: %7; border: 1px solid %2; background: %1; }")
                          .arg(face.name(), border.name(), text.name(), hot.name(), highlight.name(), pressed.name(),
                               disabled.name());
}
