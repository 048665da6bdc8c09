// The About window: its layout, its modal run, how it closes and where it comes back.
#include "ModalRun.h"
#include "app/about/AboutPicture.h"
#include "app/about/MakerContacts.h"
#include "app/about/TAboutFlatLook.h"
#include "app/about/TfrmAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>
#include <QtTest>

// Each test builds its own form, so none depends on what another left behind. A slot ending in
// _data fills the table of rows for the test of the same name, which then runs once a row. In the
// scripts given to RunModal a failed check returns from the script alone; the dialog then stays
// open until the watchdog ends it, which is why the tests also check timedOut after a run.
class TestAboutWindow : public QObject {
    Q_OBJECT

private slots:
    void windowFrame();
    void controlsStandWhereLaidOut_data();
    void controlsStandWhereLaidOut();
    void textsNameTheMakersAddresses();
    void pictureIsClippedFromTheTopLeft();
    void lookIsItsOwn();
    void firstShowIsCentredOnTheScreen();
    void closingEndsTheModalRunAndHides_data();
    void closingEndsTheModalRunAndHides();
    void escapeDoesNotClose();
    void shownAgainWhereItWasMoved_data();
    void shownAgainWhereItWasMoved();
};

void TestAboutWindow::windowFrame() {
    TfrmAbout form;
    QCOMPARE(form.windowTitle(), QStringLiteral("О программе"));
    QCOMPARE(form.size(), QSize(289, 213));
    // Minimum and maximum equal to the size mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), QSize(289, 213));
    QCOMPARE(form.maximumSize(), QSize(289, 213));
    const Qt::WindowFlags flags = form.windowFlags();
    // The window type is a value spread over several bits shared with other types, so it is masked
    // out and compared whole instead of being tested as a flag.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form.isVisible());  // created hidden
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), "the application icon");
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("OK"));
    QVERIFY(!form.BitBtn1->icon().isNull());
    QCOMPARE(form.BitBtn1->iconSize(), QSize(16, 16));
    // The red tick has a greyed twin for the disabled button.
    const QImage normal = form.BitBtn1->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = form.BitBtn1->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    QVERIFY(normal != disabled);
}

// Names are Qt object names, and each rectangle is relative to the parent named beside it: Image1
// at 16,16 in Panel1 stands at 24,24 in the window.
void TestAboutWindow::controlsStandWhereLaidOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Panel1") << "Panel1"
                            << "frmAbout" << QRect(8, 8, 273, 153);
    QTest::newRow("Image1") << "Image1"
                            << "Panel1" << QRect(16, 16, 241, 65);
    QTest::newRow("StaticText2") << "StaticText2"
                                 << "Panel1" << QRect(32, 112, 209, 17);
    QTest::newRow("StaticText3") << "StaticText3"
                                 << "Panel1" << QRect(32, 128, 209, 17);
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "frmAbout" << QRect(88, 176, 113, 25);
}

void TestAboutWindow::controlsStandWhereLaidOut() {
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    TfrmAbout form;
    form.show();
    // The form has to be on screen first, since isVisible is true for a child only when its
    // ancestors are shown too.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
}

void TestAboutWindow::textsNameTheMakersAddresses() {
    TfrmAbout form;
    const QUrl site(QString::fromLatin1(kMakerSiteUrl));
    // Ties the two constants together, so the host shown in the label cannot drift from the
    // address that is opened.
    QCOMPARE(site.host(), QString::fromLatin1(kMakerSiteHost));
    QCOMPARE(form.StaticText2->text(), QStringLiteral("Web Site: ") + site.host());
    QCOMPARE(form.StaticText3->text(), QStringLiteral("Email: ") + QString::fromLatin1(kSupportEmail));
    for (QLabel* text : {form.StaticText2, form.StaticText3}) {
        QVERIFY(text->alignment().testFlag(Qt::AlignHCenter));
        // Fixed size: the whole text fits its 209-pixel line.
        QVERIFY2(text->fontMetrics().horizontalAdvance(text->text()) <= text->width(), qPrintable(text->text()));
    }
}

void TestAboutWindow::pictureIsClippedFromTheTopLeft() {
    TfrmAbout form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Both sides are brought to one pixel format, so that the comparison is about colours and not
    // about how a grab happens to store them.
    const QImage picture = AboutPicture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(kAboutPictureWidth, kAboutPictureHeight));
    // The label holds the whole picture; the clipping checked below comes from the label's size.
    QCOMPARE(form.Image1->pixmap().size(), picture.size());
    // What the window shows is the picture's top-left 241 x 65: neither scaled nor centred.
    const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(241, 65));
    QCOMPARE(shown, picture.copy(0, 0, 241, 65));
}

void TestAboutWindow::lookIsItsOwn() {
    TfrmAbout form;
    QVERIFY(form.XPMenu1 != nullptr);
    QVERIFY(form.XPMenu1->Active());
    QVERIFY(!form.XPMenu1->FlatMenu());
    QCOMPARE(form.XPMenu1->XPContainers(), quint16(1023));
    QCOMPARE(form.XPMenu1->XPControls(), quint32(8388607));
    // The window carries its flat look itself, so a style sheet set on the whole program does not reach it.
    QVERIFY(!form.styleSheet().isEmpty());
    QCOMPARE(form.styleSheet(), form.XPMenu1->StyleSheet());
    // The reference for both comparisons below: the form must look the same under a foreign style
    // sheet and under a foreign style.
    const QImage before = form.grab().toImage();
    qApp->setStyleSheet(QStringLiteral("QPushButton { background: #ff00ff; border: 3px solid #00ff00; }"));
    const QImage after = form.grab().toImage();
    // Taken back before the comparison, because a failed QCOMPARE leaves the function at once and
    // the sheet would stay on for the tests that follow.
    qApp->setStyleSheet(QString());
    QCOMPARE(after, before);

    // A window style switched elsewhere in the program may hand its own style to these controls too.
    std::unique_ptr<QStyle> other(QStyleFactory::create(QStringLiteral("Windows")));
    QVERIFY(other != nullptr);
    for (QWidget* control : {static_cast<QWidget*>(form.Panel1), static_cast<QWidget*>(form.BitBtn1)}) {
        control->setStyle(other.get());
    }
    const QImage restyled = form.grab().toImage();
    for (QWidget* control : {static_cast<QWidget*>(form.Panel1), static_cast<QWidget*>(form.BitBtn1)}) {
        // Returns the controls to their former styling before the comparison may leave the
        // function and destroy the style they point to.
        control->setStyle(nullptr);
    }
    QCOMPARE(restyled, before);
}

void TestAboutWindow::firstShowIsCentredOnTheScreen() {
    TfrmAbout form;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const TModalRun run = RunModal(form, [&] {
        QVERIFY(form.isVisible());
        // The form is modal because exec, called by RunModal, makes it so while it runs.
        QVERIFY(form.isModal());
        // Placed before the window system adds its frame, so the frame may shift it by its own margins.
        const QMargins frame = form.windowHandle()->frameMargins();
        const QPoint offset = form.frameGeometry().center() - area.center();
        // The tolerance is the frame's full thickness plus one pixel for the rounding of a centre:
        // with side margins of 4 and 4 the form may be up to 9 pixels off horizontally.
        QVERIFY2(qAbs(offset.x()) <= frame.left() + frame.right() + 1 &&
                     qAbs(offset.y()) <= frame.top() + frame.bottom() + 1,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
        form.BitBtn1->click();
    });
    QVERIFY(!run.timedOut);
}

// The number is the branch taken by the script in the test below, so rows and branches have to be
// kept in step.
void TestAboutWindow::closingEndsTheModalRunAndHides_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("button OK") << 0;
    QTest::newRow("caption close button") << 1;
    QTest::newRow("Enter on OK") << 2;
}

void TestAboutWindow::closingEndsTheModalRunAndHides() {
    QFETCH(int, way);
    auto* owner = new QWidget;
    // The pointer turns null by itself when the form is destroyed, which lets the test tell a
    // hidden form from a deleted one.
    QPointer<TfrmAbout> form = new TfrmAbout(owner);
    // The second round runs the same object again, showing that closing leaves it fit for another
    // modal run.
    for (int round = 0; round < 2; ++round) {
        const TModalRun run = RunModal(*form, [&] {
            if (way == 0) {
                QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            } else if (way == 1) {
                form->close();  // what the caption's close button sends
            } else {
                QTest::keyClick(form->BitBtn1, Qt::Key_Return);
            }
        });
        QVERIFY(!run.timedOut);
        // All three ways give the same result, so a caller cannot tell them apart.
        QCOMPARE(run.result, TfrmAbout::mrCancel);
        QVERIFY(!form.isNull());  // hidden, not destroyed
        QVERIFY(!form->isVisible());
    }
    // A QWidget deletes its children, so the form needs no delete of its own.
    delete owner;
    QVERIFY(form.isNull());  // goes with its owner at the end
}

void TestAboutWindow::escapeDoesNotClose() {
    TfrmAbout form;
    bool stillOpen = false;
    const TModalRun run = RunModal(form, [&] {
        // The key is sent to the window and to the button, since a key press reaches whichever
        // widget has the focus and either could react to it.
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(form.BitBtn1, Qt::Key_Escape);
        // Lets a close that was merely queued take effect before the form is looked at.
        QCoreApplication::processEvents();
        // Kept in a variable because the click below hides the form, and after the run its
        // visibility says nothing about Escape.
        stillOpen = form.isVisible();
        form.BitBtn1->click();
    });
    QVERIFY(!run.timedOut);
    QVERIFY(stillOpen);
    QCOMPARE(run.result, TfrmAbout::mrCancel);
}

void TestAboutWindow::shownAgainWhereItWasMoved_data() {
    // The two rows differ in who starts the move: the widget itself, or its native window, in
    // which case the widget learns of the new place through an event.
    QTest::addColumn<bool>("byWindowSystem");
    QTest::newRow("moved by the program") << false;
    QTest::newRow("moved by the window system") << true;
}

void TestAboutWindow::shownAgainWhereItWasMoved() {
    QFETCH(bool, byWindowSystem);
    TfrmAbout form;
    // A place for the frame's corner, not the client area's: move on a window, setFramePosition
    // and frameGeometry all count the frame in.
    const QPoint movedTo(123, 77);
    const QString texts = form.StaticText2->text() + form.StaticText3->text();
    TModalRun run = RunModal(form, [&] {
        if (byWindowSystem) {
            form.windowHandle()->setFramePosition(movedTo);  // as a drag of the caption bar would
        } else {
            form.move(movedTo);
        }
        // Retries for a while, since a window system may carry out a move later than it was asked.
        // Closing earlier could leave the old place to be remembered.
        QTRY_COMPARE(form.frameGeometry().topLeft(), movedTo);
        form.BitBtn1->click();
    });
    QVERIFY(!run.timedOut);

    // Filled by the script of the second run while the form is on screen, and compared after it,
    // so that a difference is reported by the test function itself.
    QPoint shownAt;
    QString shownTexts;
    run = RunModal(form, [&] {
        shownAt = form.frameGeometry().topLeft();
        shownTexts = form.StaticText2->text() + form.StaticText3->text();
        // Closes by another way than the first run did, through close instead of the button.
        form.close();
    });
    QVERIFY(!run.timedOut);
    QCOMPARE(shownAt, movedTo);
    QCOMPARE(shownTexts, texts);
}

// Supplies main with an application object and runs the slots; the include after it brings in the
// meta-object code that a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(TestAboutWindow)
#include "tst_about_window.moc"
