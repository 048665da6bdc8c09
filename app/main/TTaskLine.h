#pragma once
// One line of the task list. Its caption stays whole (the task store finds the task by it); what a
// line derives from it, the tooltip and what a screen reader says, is worked out only when asked: a
// refill of a thousand lines then measures no caption, and the spoken text follows every tick.
#include <QTreeWidgetItem>

class TTaskLine : public QTreeWidgetItem {
public:
    TTaskLine(const QString& caption, int status, const QIcon& icon);

    QVariant data(int column, int role) const override;

    // The caption as one line shows it: a caption of several lines shows its first with a mark.
    static QString ShownLine(const QString& caption);
    // What a screen reader says of a caption: its line breaks as pauses.
    static QString Spoken(const QString& caption);

private:
    QVariant ToolTip() const;
    QString SpokenLine() const;
};
