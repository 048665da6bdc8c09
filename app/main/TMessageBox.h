#pragma once
// The one kind of box the program shows. A plain QMessageBox places itself over its owner even while the
// owner is not shown yet (the first-start message), which puts it at the top-left corner of the screen,
// and it is only as wide as its text, so a window manager shortens the caption "Ordelin" on a short
// message. This one stands in the middle of the shown main window, or of the screen before the window
// is shown, and is wide enough for its caption.
#include <QMessageBox>

class TMessageBox : public QMessageBox {
    Q_OBJECT

public:
    TMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* owner);

    // The area the box is centred on: the owner's window when it is shown, else the screen.
    static QRect PlacementArea(const QWidget* owner);
    // The least width at which a caption bar shows the whole caption beside its icon and buttons.
    static int LeastWidthFor(const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* FOwner;
};
