// Every fixed caption of the main window shows whole at the sizes of the layout, in both styles, with
// the fonts the machine has. CTest runs this program once with the machine's fonts and once each with
// fewer faces (a fontconfig file in ORDELIN_FONT_SET_NAME's row), since a face cut by one caption is
// what a machine without the narrow faces shows.
#include "app/main/TWindowFont.h"
#include "app/main/TfrmMain.h"
#include "ShownText.h"
#include "TWindowTest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include <memory>

class TestCaptionFit : public TWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCaptionFits_data();
    void everyCaptionFits();
    void theMeasureSeesACaptionThatIsCut();
};

void TestCaptionFit::initTestCase() {
    qInfo("font set: %s", qgetenv("ORDELIN_FONT_SET_NAME").constData());
    QVERIFY(OpenSandbox());
}

void TestCaptionFit::everyCaptionFits_data() {
    QTest::addColumn<bool>("officeXP");
    QTest::newRow("Обычный") << false;
    QTest::newRow("Office XP") << true;
}

void TestCaptionFit::everyCaptionFits() {
    QFETCH(bool, officeXP);
    TfrmMain w;
    w.RunGuarded(&TfrmMain::FormCreate);
    w.RunGuarded(officeXP ? &TfrmMain::OfficeXP1Click : &TfrmMain::XP1Click);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    qInfo("face: %s, %d px", qPrintable(QFontInfo(w.font()).family()), QFontInfo(w.font()).pixelSize());
    QVERIFY(QFontInfo(w.font()).pixelSize() >= 8);

    const QList<TWindowFont::TCaptionRoom> captions = TWindowFont::Measure(&w);
    // Every caption the layout fixes is among those measured.
    QStringList measured;
    for (const auto& caption : captions) measured.append(caption.Where + QLatin1Char(':') + ShownText(caption.Text));
    const QStringList expected{"lblName:Программа:",
                               "lblTo:Программа:",
                               "lblText:Что сделать:",
                               "Label1:Выделенные элементы:",
                               "lblPass:Пароль:",
                               "cmdConnect:Открыть задания",
                               "cmdAdd:Добавить в базу",
                               "cmdDelete:Применить",
                               "lstDo:пометить как активные",
                               "lstDo:пометить как важные",
                               "lstDo:пометить как выполненные",
                               "lstDo:пометить как отмененные",
                               "lstDo:удалить из базы"};
    for (const QString& one : expected) QVERIFY2(measured.contains(one), qPrintable(one + " not measured"));
    for (const auto& caption : captions)
        QVERIFY2(caption.Fits(), qPrintable(QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                                                .arg(caption.Where, caption.Text)
                                                .arg(caption.Needed)
                                                .arg(caption.Room)));

    // The dropped-down list of actions shows each whole too.
    w.PagePanel1->setCurrentWidget(w.TabSheet2);
    w.lstDo->showPopup();
    QAbstractItemView* view = w.lstDo->view();
    QTRY_VERIFY(view->isVisible());
    for (int i = 0; i < w.lstDo->count(); ++i) {
        const QModelIndex index = view->model()->index(i, 0);
        const int needed = view->sizeHintForIndex(index).width();
        QVERIFY2(needed <= view->viewport()->width(),
                 qPrintable(QStringLiteral("dropped-down \"%1\" needs %2 px, has %3")
                                .arg(w.lstDo->itemText(i))
                                .arg(needed)
                                .arg(view->viewport()->width())));
    }
    w.lstDo->hidePopup();
}

// The measure itself: the action box narrowed until its longest caption cannot fit is caught.
void TestCaptionFit::theMeasureSeesACaptionThatIsCut() {
    TfrmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(TWindowFont::AllFit(&w));
    w.lstDo->setFixedWidth(100);
    QVERIFY(!TWindowFont::AllFit(&w));
    w.lstDo->setFixedWidth(169);
    // A label covered by the control to its right.
    w.Label1->setText(QStringLiteral("&Выделенные элементы: и ещё много слов"));
    QVERIFY(!TWindowFont::AllFit(&w));
}

QTEST_MAIN(TestCaptionFit)
#include "tst_caption_fit.moc"
