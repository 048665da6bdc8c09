#include "app/main/TTaskLine.h"

#include "app/main/TImageList.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {
bool SeveralLines(const QString& caption) {
    return caption.contains(QLatin1Char('\n')) || caption.contains(QLatin1Char('\r'));
}
}  // namespace

TTaskLine::TTaskLine(const QString& caption, int status, const QIcon& icon) : QTreeWidgetItem(UserType) {
    // Filled before it joins a list, so that no change is signalled for it.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    setText(0, caption);
    setCheckState(0, Qt::Unchecked);
    setIcon(0, icon);
    setData(0, Qt::UserRole, status);
}

QVariant TTaskLine::data(int column, int role) const {
    if (column == 0 && role == Qt::ToolTipRole) return ToolTip();
    if (column == 0 && role == Qt::AccessibleTextRole) return SpokenLine();
    return QTreeWidgetItem::data(column, role);
}

QString TTaskLine::ShownLine(const QString& caption) {
    if (!SeveralLines(caption)) return caption;
    const qsizetype end = caption.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return caption.left(end) + QStringLiteral(" …");
}

QString TTaskLine::Spoken(const QString& caption) {
    QString spoken = caption;
    spoken.replace(QRegularExpression(QStringLiteral("\\s*(\r\n|\r|\n)+\\s*")), QStringLiteral(". "));
    return spoken;
}

QVariant TTaskLine::ToolTip() const {
    // A caption of several lines, or wider than its column, shows whole over its line.
    const QString shown = text(0);
    const QTreeWidget* list = treeWidget();
    bool whole = SeveralLines(shown);
    if (!whole && list != nullptr) {
        const int room = list->columnWidth(0) - TImageList::Width - 32;  // less the check box and the picture
        whole = list->fontMetrics().horizontalAdvance(shown) > room;
    }
    if (!whole) return {};
    QString text = shown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString TTaskLine::SpokenLine() const {
    // Its caption, its status in words besides the picture, and its tick, which the list does not
    // report on its own.
    QString spoken = Spoken(text(0));
    const QString status = TImageList::StatusWord(QTreeWidgetItem::data(0, Qt::UserRole).toInt());
    if (!status.isEmpty()) spoken += QStringLiteral(", ") + status;
    if (checkState(0) == Qt::Checked) spoken += QStringLiteral(", отмечено");
    return spoken;
}
