#pragma once
// The main window's progress bar. A load moves it once per record, and Qt's bar works out its percentage
// text at every step to decide whether to draw, although this bar never shows its text; so the text is
// worked out only while it is shown. Its value, range, drawing and what a screen reader hears stay Qt's.
#include <QProgressBar>

class TLoadProgressBar : public QProgressBar {
public:
    explicit TLoadProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {}

    QString text() const override;
};
