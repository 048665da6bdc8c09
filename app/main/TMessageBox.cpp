// Places a message box and keeps its caption whole; see the header.
#include "app/main/TMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace {
// A caption bar holds the window icon and up to three buttons beside the caption; desktops draw them at
// about 24 to 32 pixels each, with a margin on both sides.
constexpr int CaptionBarFurniture = 4 * 32 + 2 * 12;
}  // namespace

TMessageBox::TMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
                         QWidget* owner)
    : QMessageBox(icon, caption, text, buttons, owner), FOwner(owner) {
    // A screen reader announces the box by its caption and reads its text from the box's label; the same
    // text as the box's description would be read a second time.
    setAccessibleName(caption);
}

QRect TMessageBox::PlacementArea(const QWidget* owner) {
    const QWidget* window = owner != nullptr ? owner->window() : nullptr;
    if (window != nullptr && window->isVisible() && !window->isMinimized()) return window->frameGeometry();
    const QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

int TMessageBox::LeastWidthFor(const QString& caption) {
    // Caption bars use a larger, often bold face than the window's text.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
    return QFontMetrics(font).horizontalAdvance(caption) + CaptionBarFurniture;
}

void TMessageBox::showEvent(QShowEvent* event) {
    // The box has taken its size from its text by now; widen it for the caption, then centre it.
    QMessageBox::showEvent(event);
    const int least = LeastWidthFor(windowTitle());
    if (width() < least) setFixedSize(least, height());
    const QRect area = PlacementArea(FOwner);
    if (area.isValid()) move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}
