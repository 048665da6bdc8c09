// Places a message box and keeps its caption whole; see the header.
#include "app/main/TMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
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
    // Without an icon, the icon's column and the gap after it would leave the text far from the left
    // edge: the text stands with the same margin on both sides.
    if (icon() == NoIcon) {
        if (auto* iconLabel = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) iconLabel->hide();
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            const QMargins margins = grid->contentsMargins();
            grid->setHorizontalSpacing(0);
            // The indent Qt puts before a text without an icon.
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                if (QSpacerItem* indent = grid->itemAt(i)->spacerItem(); indent != nullptr && column == 0)
                    indent->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            }
            if (auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                // The text's column takes what width is left over, not the empty columns before it.
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(grid->indexOf(text), &row, &column, &rows, &columns);
                for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnStretch(c, c == column ? 1 : 0);
            }
            grid->invalidate();
            grid->setContentsMargins(margins.right(), margins.top(), margins.right(), margins.bottom());
        }
        if (auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) text->setContentsMargins(0, 0, 0, 0);
    }
    // The box has taken its size from its text by now; widen it for the caption, then centre it.
    QMessageBox::showEvent(event);
    // A wrapped text leaves its label wider than its longest line: the box gives that room back.
    if (const auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); text != nullptr && layout()) {
        const QRect lines =
            text->fontMetrics().boundingRect(QRect(0, 0, text->width(), 100000), Qt::TextWordWrap, text->text());
        const int spare = text->width() - lines.width() - 2;
        if (spare > 0) setFixedSize(width() - spare, height());
    }
    const int least = LeastWidthFor(windowTitle());
    if (width() < least) setFixedSize(least, height());
    const QRect area = PlacementArea(FOwner);
    if (area.isValid()) move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}
