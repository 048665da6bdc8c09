#pragma once
// The About window: the program's picture, the maker's web site and support address, and "OK".
// Created hidden at start-up, shown modally on demand, hidden (never destroyed) by "OK" or the caption's
// close button, and shown again where it last stood.

#include <QDialog>
#include <QPoint>

class QFrame;
class QLabel;
class QPushButton;
class TAboutFlatLook;

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    // Modal result of closing the window, by "OK" or by the caption's close button.
    static constexpr int mrCancel = 2;

    QFrame* Panel1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    TAboutFlatLook* XPMenu1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;

    void setVisible(bool visible) override;

public slots:
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FShownBefore = false;
    QPoint FLastPos;
};
