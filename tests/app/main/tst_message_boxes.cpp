// The message boxes and the guard every handler runs through.
#include "app/main/THandlerGuard.h"
#include "app/main/TMessageBox.h"
#include "app/main/TMessageBoxes.h"
#include "TMessageRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// Two of the tests catch the boxes with a TMessageRecorder, so nothing opens. Two let a real modal
// box open and answer it from a timer. The last one builds a TMessageBox itself and shows it
// without blocking, to measure its layout.
class TestMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void errorTextEndsWithOneFullStop_data();
    void errorTextEndsWithOneFullStop();
    void messageAndErrorBoxesCarryTitleTextAndIcon();
    void guardShowsWhatEscapesAHandlerAndCarriesOn_data();
    void guardShowsWhatEscapesAHandlerAndCarriesOn();
    void realBoxesAreModalWithOneOkButton_data();
    void realBoxesAreModalWithOneOkButton();
    void realBoxesStandInTheMiddleWithTheirCaptionWhole_data();
    void realBoxesStandInTheMiddleWithTheirCaptionWhole();
    void boxesHaveEvenMarginsAndFitTheirText_data();
    void boxesHaveEvenMarginsAndFitTheirText();
};

// The rule looks at the last character alone: if it is not a full stop, one is added. "Wait..."
// therefore stays as it is, while "Why?" becomes "Why?.".
void TestMessageBoxes::errorTextEndsWithOneFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no stop") << "Failed to set data for 'Office XP Style'"
                             << "Failed to set data for 'Office XP Style'.";
    QTest::newRow("has stop") << "File (0) is corrupt."
                              << "File (0) is corrupt.";
    QTest::newRow("ellipsis kept") << "Wait..."
                                   << "Wait...";
    QTest::newRow("question mark") << "Why?"
                                   << "Why?.";
    // An empty message has no last character and still gets its stop, so the box is not left
    // blank.
    QTest::newRow("empty") << ""
                           << ".";
    // Blanks at the end are not trimmed. The last character is the space, so a second stop follows
    // it: "Done. ." is the expected text.
    QTest::newRow("trailing blank") << "Done. "
                                    << "Done. .";
    QTest::newRow("russian") << "Ошибка"
                             << "Ошибка.";
}

void TestMessageBoxes::errorTextEndsWithOneFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TMessageBoxes::ErrorText(message), shown);
}

// Plain messages are shown exactly as given, while errors pass through the full stop rule first.
// The second text is given without a stop and recorded with one.
void TestMessageBoxes::messageAndErrorBoxesCarryTitleTextAndIcon() {
    TMessageRecorder recorder;
    TMessageBoxes::ShowMessage(nullptr, QStringLiteral("Введите название программы"));
    TMessageBoxes::ShowError(nullptr, QStringLiteral("'31.02.2024' is not a valid date"));
    QCOMPARE(recorder.Records().size(), 2);
    QCOMPARE(recorder.Records()[0].Caption, QStringLiteral("Ordelin"));
    QCOMPARE(recorder.Records()[0].Text, QStringLiteral("Введите название программы"));
    QCOMPARE(recorder.Records()[0].Icon, QMessageBox::NoIcon);
    QCOMPARE(recorder.Records()[1].Caption, QStringLiteral("Ordelin"));
    QCOMPARE(recorder.Records()[1].Text, QStringLiteral("'31.02.2024' is not a valid date."));
    QCOMPARE(recorder.Records()[1].Icon, QMessageBox::Critical);
}

void TestMessageBoxes::guardShowsWhatEscapesAHandlerAndCarriesOn_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<QString>("shown");
    // No box is expected here, so the empty text is never compared.
    QTest::newRow("no failure") << 0 << true << QString();
    QTest::newRow("runtime error") << 1 << false << "Unable to open file (x.dat).";
    QTest::newRow("logic error with stop") << 2 << false << "File (3) is corrupt.";
    // A thrown int carries no message, so the guard has to supply a text of its own.
    QTest::newRow("not a std::exception") << 3 << false << "Unknown failure.";
}

// Run returns true when the handler reaches its end and false when something was thrown. The
// exception must not leave Run, since Qt Test would otherwise get it instead of the comparisons
// below.
void TestMessageBoxes::guardShowsWhatEscapesAHandlerAndCarriesOn() {
    QFETCH(int, failure);
    QFETCH(bool, completes);
    QFETCH(QString, shown);
    TMessageRecorder recorder;
    bool reachedEnd = false;
    const bool result = THandlerGuard::Run(nullptr, [&] {
        switch (failure) {
        case 1: throw std::runtime_error("Unable to open file (x.dat)");
        // std::logic_error and std::runtime_error are siblings under std::exception; a guard that
        // caught one of them by its own type would let the other through.
        case 2: throw std::logic_error("File (3) is corrupt.");
        case 3: throw 42;
        default: break;
        }
        // Tells a handler that really ran from a guard that merely returned true without calling
        // it.
        reachedEnd = true;
    });
    QCOMPARE(result, completes);
    QCOMPARE(reachedEnd, completes);
    if (completes) {
        QVERIFY(recorder.Records().isEmpty());
    } else {
        QCOMPARE(recorder.Records().size(), 1);
        QCOMPARE(recorder.Records()[0].Text, shown);
        QCOMPARE(recorder.Records()[0].Icon, QMessageBox::Critical);
        QCOMPARE(recorder.Records()[0].Caption, QStringLiteral("Ordelin"));
    }
}

void TestMessageBoxes::realBoxesAreModalWithOneOkButton_data() {
    QTest::addColumn<bool>("error");
    QTest::newRow("message") << false;
    QTest::newRow("error") << true;
}

// Without the hook a real box opens; it is looked at and closed from inside its own modal loop.
void TestMessageBoxes::realBoxesAreModalWithOneOkButton() {
    QFETCH(bool, error);
    // Read and close the box from inside its modal loop, so that a failed check cannot leave it open.
    bool seen = false;
    QString title, text;
    // Starts with an icon that neither row expects, so a value that was never read from a box
    // cannot pass for a correct one.
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons;
    qsizetype buttonCount = 0;
    // Queued before the box is opened because ShowError and ShowMessage do not return until it is
    // closed. The values are copied out here, since the box may no longer exist afterwards.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        buttonCount = box->buttons().size();
        // Clicking the button ends the modal loop, and the call that opened the box returns to the
        // checks.
        box->button(QMessageBox::Ok)->click();
    });
    if (error)
        TMessageBoxes::ShowError(nullptr, QStringLiteral("Boom"));
    else
        TMessageBoxes::ShowMessage(nullptr, QStringLiteral("Boom"));
    // Checked first: if no message box was modal when the timer fired, the values below are still
    // the starting ones and say nothing.
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("Ordelin"));
    QCOMPARE(text, error ? QStringLiteral("Boom.") : QStringLiteral("Boom"));
    QCOMPARE(icon, error ? QMessageBox::Critical : QMessageBox::NoIcon);
    QCOMPARE(buttonCount, qsizetype(1));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestMessageBoxes::realBoxesStandInTheMiddleWithTheirCaptionWhole_data() {
    QTest::addColumn<bool>("ownerShown");
    QTest::addColumn<bool>("question");
    QTest::newRow("owner not shown yet: the screen") << false << false;
    QTest::newRow("owner shown: over the owner") << true << false;
    QTest::newRow("question over the owner") << true << true;
}

void TestMessageBoxes::realBoxesStandInTheMiddleWithTheirCaptionWhole() {
    QFETCH(bool, ownerShown);
    QFETCH(bool, question);
    QWidget owner;
    owner.resize(467, 290);
    if (ownerShown) {
        // Away from the screen's middle, so that the two places differ.
        owner.move(40, 60);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
    }
    // An owner that has not been shown has no useful place on the screen, so the box is then
    // expected in the middle of the primary screen's available area.
    const QRect expected = ownerShown ? owner.frameGeometry() : QApplication::primaryScreen()->availableGeometry();
    QRect placed;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        placed = box->frameGeometry();
        // The question is answered with No and the message with Ok; either click closes the box so
        // that the call below can return.
        box->button(question ? QMessageBox::No : QMessageBox::Ok)->click();
    });
    // A short text makes the narrowest box.
    if (question)
        TMessageBoxes::Ask(&owner, QStringLiteral("Да?"));
    else
        TMessageBoxes::ShowMessage(&owner, QStringLiteral("OK"));
    QVERIFY(seen);
    QVERIFY2(qAbs(placed.center().x() - expected.center().x()) <= 1 &&
                 qAbs(placed.center().y() - expected.center().y()) <= 1,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4, middle of %5,%6 %7x%8 expected")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())
                            .arg(expected.x())
                            .arg(expected.y())
                            .arg(expected.width())
                            .arg(expected.height())));
    // The short texts would allow a box narrower than its title, so this holds it to at least the
    // width measured for the caption.
    QVERIFY(placed.width() >= TMessageBox::LeastWidthFor(QStringLiteral("Ordelin")));
    // The caption room is measured: a longer caption needs more.
    QVERIFY(TMessageBox::LeastWidthFor(QStringLiteral("Ordelin Ordelin")) > TMessageBox::LeastWidthFor("Ordelin"));
}

void TestMessageBoxes::boxesHaveEvenMarginsAndFitTheirText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("one line") << QStringLiteral("Выделенные сообщения успешно помечены как выполненные")
                              << int(QMessageBox::NoIcon);
    QTest::newRow("two lines") << QStringLiteral("Файл базы данных занят другой программой.\nПовторите позже.")
                               << int(QMessageBox::NoIcon);
    QTest::newRow("error") << QStringLiteral("Не удалось сохранить базу данных.") << int(QMessageBox::Critical);
}

// No room kept for an icon that is not there, and no width beyond what the text and its margins take.
void TestMessageBoxes::boxesHaveEvenMarginsAndFitTheirText() {
    QFETCH(QString, text);
    QFETCH(int, icon);
    // Built directly, without an owner, and opened with show instead of a modal call, so the test
    // keeps control and needs no timer.
    TMessageBox box(static_cast<QMessageBox::Icon>(icon), QStringLiteral("Ordelin"), text, QMessageBox::Ok, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // This is the object name QMessageBox gives its own text label, the one way to reach it from
    // outside.
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label != nullptr);
    // The widest line of the text as the label lays it out.
    const QRect content = label->geometry();
    // Lays the text out in the width the label really has, wrapping as the label does. The height
    // of 10000 is there so that it sets no limit.
    const QRect textRect =
        label->fontMetrics().boundingRect(QRect(0, 0, content.width(), 10000), Qt::TextWordWrap, text);
    const int left = content.left();
    // QRect::right is left + width - 1, hence the extra 1. In a box 300 wide with a label at 20,
    // 260 wide, right() is 279 and the margin is 300 - 279 - 1 = 20.
    const int right = box.width() - content.right() - 1;
    const QString where = QStringLiteral("box %1 wide, label at %2, %3 wide, text %4 wide: margins %5 and %6")
                              .arg(box.width())
                              .arg(content.left())
                              .arg(content.width())
                              .arg(textRect.width())
                              .arg(left)
                              .arg(right);
    // Not asked of boxes with an icon, where the icon stands before the text and makes the left
    // side wider.
    if (icon == QMessageBox::NoIcon) QVERIFY2(qAbs(left - right) <= 2, qPrintable(where));
    // No wider than the text needs, unless the caption asks for more.
    const int least = TMessageBox::LeastWidthFor(QStringLiteral("Ordelin"));
    // With margins of 20 and text 200 wide the limit is 20 + 200 + 20 + 4 = 244, unless the
    // caption needs more. Spare room inside the label counts as well, because the text is measured
    // and not the label.
    QVERIFY2(box.width() <= qMax(least, left + textRect.width() + right + 4), qPrintable(where));
    box.close();
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_message_boxes.moc"
