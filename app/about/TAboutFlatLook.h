#pragma once
// The About window's own Office XP look: its panel and buttons drawn flat, with the selection colours
// taken from the system's highlight colour. The window keeps this look whatever style the main window is
// switched to; nothing outside changes these settings.

#include <QObject>
#include <QString>

class QWidget;

class TAboutFlatLook : public QObject {
    Q_OBJECT

public:
    explicit TAboutFlatLook(QWidget* window);

    // All ten container kinds and all 23 control kinds are restyled, for the whole run.
    static constexpr quint16 kAllContainers = 0x03FF;
    static constexpr quint32 kAllControls = 0x007FFFFF;

    bool Active() const { return FActive; }
    bool FlatMenu() const { return FFlatMenu; }
    quint16 XPContainers() const { return FXPContainers; }
    quint32 XPControls() const { return FXPControls; }

    // The style sheet that draws the window's containers and buttons flat, from the window's palette.
    QString StyleSheet() const;

private:
    QWidget* FWindow;
    bool FActive = true;
    bool FFlatMenu = false;  // the one setting that differs from the main window's instance
    quint16 FXPContainers = kAllContainers;
    quint32 FXPControls = kAllControls;
};
