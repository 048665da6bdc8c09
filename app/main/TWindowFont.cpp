// Chooses the main window's face by measuring its captions; see the header.
#include "app/main/TWindowFont.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {
QString NameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// A label left-aligned grows to its text (the window places it so), until a sibling to its right on the
// same line, which is drawn over it, or the parent's edge. A centred label keeps its width.
int LabelRoom(const QLabel* label) {
    int room = (label->alignment() & Qt::AlignHCenter) ? label->width() : QWIDGETSIZE_MAX;
    const QWidget* parent = label->parentWidget();
    if (parent == nullptr) return qMin(room, label->width());
    room = qMin(room, parent->width() - label->x());
    const QRect line = label->geometry();
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling == nullptr || sibling == label || sibling->isWindow()) continue;
        const QRect other = sibling->geometry();
        if (other.x() > line.x() && other.top() <= line.bottom() && other.bottom() >= line.top())
            room = qMin(room, other.x() - line.x());
    }
    return room;
}

// The text room of a pick-only combo box showing item `index`: its edit field less the item's picture.
int ComboRoom(const QComboBox* combo, int index) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->itemText(index);
    option.currentIcon = combo->itemIcon(index);
    option.iconSize = combo->iconSize();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int room = field.width() - 2;  // the label is drawn one pixel in from each side
    if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
    return room;
}
}  // namespace

const QStringList& TWindowFont::Faces() {
    static const QStringList faces{QStringLiteral("MS Sans Serif"),
                                   QStringLiteral("Microsoft Sans Serif"),
                                   QStringLiteral("Liberation Sans Narrow"),
                                   QStringLiteral("DejaVu Sans Condensed"),
                                   QStringLiteral("Arial"),
                                   QStringLiteral("Liberation Sans"),
                                   QStringLiteral("DejaVu Sans")};
    return faces;
}

QList<TWindowFont::TCaptionRoom> TWindowFont::Measure(const QWidget* window) {
    QList<TCaptionRoom> captions;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text.isEmpty() || label->wordWrap() || label->window() != window) continue;
        // The marker of the Alt key is not drawn; the label's own size hint knows the shown text.
        captions.append({NameOf(label), text, label->sizeHint().width(), LabelRoom(label)});
    }
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text().isEmpty() || button->window() != window) continue;
        // The button's own statement of the width its picture and caption need, margins included.
        captions.append({NameOf(button), button->text(), button->sizeHint().width(), button->width()});
    }
    for (const QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (combo->isEditable() || combo->window() != window) continue;  // typed text is the user's
        for (int i = 0; i < combo->count(); ++i)
            captions.append({NameOf(combo), combo->itemText(i),
                             combo->fontMetrics().horizontalAdvance(combo->itemText(i)), ComboRoom(combo, i)});
    }
    return captions;
}

bool TWindowFont::AllFit(const QWidget* window) {
    for (const TCaptionRoom& caption : Measure(window))
        if (!caption.Fits()) return false;
    return true;
}

QFont TWindowFont::Choose(QWidget* window, int pointSize) {
    const auto tryFace = [&](const QString& face, int pixels) {
        QFont font(face);
        font.setStyleHint(QFont::SansSerif);
        if (pixels > 0)
            font.setPixelSize(pixels);
        else
            font.setPointSize(pointSize);
        window->setFont(font);
        return AllFit(window);
    };
    QStringList installed;
    for (const QString& face : Faces())
        if (QFontDatabase::hasFamily(face)) installed.append(face);
    for (const QString& face : installed)
        if (tryFace(face, 0)) return window->font();
    // No face fits at the size of the layout: smaller, a pixel at a time, down to where text stays legible.
    const int pixels = QFontInfo(window->font()).pixelSize();
    for (int size = pixels - 1; size >= 8; --size)
        for (const QString& face : installed)
            if (tryFace(face, size)) return window->font();
    // Nothing fits: the first face at the size of the layout, cut as little as the order allows.
    tryFace(installed.isEmpty() ? Faces().first() : installed.first(), 0);
    return window->font();
}
