// ImageList1 and the button pictures: sizes, transparency, the subject of each index (so that the
// status codes keep their pictures), the greyed twins, and the pictures the build drew being their SVG
// sources pixel for pixel.
#include "app/main/TImageList.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <functional>
#include <optional>

namespace {
// Checks a picture by boiling it down to a mean colour and two pixel counts, then asking a small
// predicate whether that colour suits the subject. The predicates travel as test data, so one test
// body serves many pictures. Other tests compare images directly: against each other, against a
// greying function, and against SVG files rendered on the spot. Every test stands alone and builds
// the icons or images it needs.
struct TColourSummary {
    double Red = 0, Green = 0, Blue = 0;
    int Opaque = 0;
    int Transparent = 0;
};

// Only fully opaque pixels feed the mean. Pixels with alpha 1 to 254, such as smoothed edges,
// count in neither total, so Opaque plus Transparent can be less than the area.
TColourSummary Summarise(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    TColourSummary s;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0) {
                ++s.Transparent;
            } else if (qAlpha(p) == 255) {
                ++s.Opaque;
                s.Red += qRed(p);
                s.Green += qGreen(p);
                s.Blue += qBlue(p);
            }
        }
    }
    // An image without opaque pixels keeps means of 0 instead of dividing by zero.
    if (s.Opaque > 0) {
        s.Red /= s.Opaque;
        s.Green /= s.Opaque;
        s.Blue /= s.Opaque;
    }
    return s;
}

using TSubjectCheck = std::function<bool(const TColourSummary&)>;

// The margin of 40 is over red only; over green any lead is enough. A mean of (40, 90, 160)
// passes, since 160 > 80 and 160 > 90.
bool Blue(const TColourSummary& s) { return s.Blue > s.Red + 40 && s.Blue > s.Green; }
bool Red(const TColourSummary& s) { return s.Red > s.Green + 80 && s.Red > s.Blue + 80; }
// Red and green must both stand clear of blue: (220, 180, 90) passes, as 220 > 150 and 180 > 130.
bool Yellow(const TColourSummary& s) { return s.Red > s.Blue + 60 && s.Green > s.Blue + 40; }
// Paper: pale, but warmer than white.
bool Warm(const TColourSummary& s) { return s.Red > s.Blue + 25 && s.Green > s.Blue + 20; }
// Green must be the lowest channel by more than 30; red and blue are not compared with each other.
bool Purple(const TColourSummary& s) { return s.Red > s.Green + 30 && s.Blue > s.Green + 30; }
bool Green(const TColourSummary& s) { return s.Green > s.Red + 40 && s.Green > s.Blue + 40; }
// The third comparison is needed because two small differences add up: (100, 111, 122) passes the
// first two at 11 each and fails the last at 22.
bool Grey(const TColourSummary& s) {
    return qAbs(s.Red - s.Green) < 12 && qAbs(s.Green - s.Blue) < 12 && qAbs(s.Red - s.Blue) < 12;
}
// Green is left out, so a picture mixing blue and green still passes: (110, 160, 150) would fail
// Blue but has 150 > 130 here.
bool BlueOrGreenOnWhite(const TColourSummary& s) { return s.Blue > s.Red + 20; }
}  // namespace

// Lets a std::function be stored in a QVariant, which addColumn and QFETCH rely on. It has to
// stand at global scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(TSubjectCheck)

class TestImageList : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its "_data" twin by name and runs it once per row, so the two must
    // be renamed together.
    void picturesShowTheirSubjects_data();
    void picturesShowTheirSubjects();
    void picturesDifferFromEachOther();
    void outsideTheListThereIsNoPicture_data();
    void outsideTheListThereIsNoPicture();
    void statusCodesShowTheImageOfTheirIndex_data();
    void statusCodesShowTheImageOfTheirIndex();
    void buttonPicturesHaveGreyedTwins_data();
    void buttonPicturesHaveGreyedTwins();
    void greyedTwinKeepsTransparencyAndLightens();
    void builtPicturesAreTheirSourcesDrawn_data();
    void builtPicturesAreTheirSourcesDrawn();
    void iconsHoldBothScales();
};

// Each function is wrapped in TSubjectCheck because the type streamed into a row must match its
// column exactly; a bare function name would not.
void TestImageList::picturesShowTheirSubjects_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<TSubjectCheck>("looksRight");
    QTest::newRow("0 blue notebook (tsActive)") << 0 << TSubjectCheck(Blue);
    QTest::newRow("1 red cross (tsCancelled)") << 1 << TSubjectCheck(Red);
    QTest::newRow("2 yellow bulb (tsImportant)") << 2 << TSubjectCheck(Yellow);
    QTest::newRow("3 purple book") << 3 << TSubjectCheck(Purple);
    QTest::newRow("4 globe with a page") << 4 << TSubjectCheck(BlueOrGreenOnWhite);
    QTest::newRow("5 green tick (tsDone)") << 5 << TSubjectCheck(Green);
    QTest::newRow("6 grey dustbin") << 6 << TSubjectCheck(Grey);
}

void TestImageList::picturesShowTheirSubjects() {
    QFETCH(int, index);
    QFETCH(TSubjectCheck, looksRight);
    const TImageList list;
    const QPixmap pixmap = list.Icon(index).pixmap(QSize(16, 16));
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), QSize(16, 16));
    const TColourSummary s = Summarise(pixmap.toImage());
    // A picture on a transparent background: some of both.
    QVERIFY2(s.Transparent >= 16, qPrintable(QString::number(s.Transparent)));
    // Of the 256 pixels at least 20 must be opaque, so the mean tested next rests on real colour.
    QVERIFY2(s.Opaque >= 20, qPrintable(QString::number(s.Opaque)));
    QVERIFY2(looksRight(s), qPrintable(QStringLiteral("mean colour %1 %2 %3").arg(s.Red).arg(s.Green).arg(s.Blue)));
}

// Starting b after a compares each pair once and no picture with itself: seven images make 21
// comparisons.
void TestImageList::picturesDifferFromEachOther() {
    const TImageList list;
    for (int a = 0; a < TImageList::Count; ++a)
        for (int b = a + 1; b < TImageList::Count; ++b)
            QVERIFY2(list.Icon(a).pixmap(16, 16).toImage() != list.Icon(b).pixmap(16, 16).toImage(),
                     qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
}

// -1 and 7 lie just beyond the two ends of the indexes 0 to 6.
void TestImageList::outsideTheListThereIsNoPicture_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("7") << 7;
    QTest::newRow("255") << 255;
}

void TestImageList::outsideTheListThereIsNoPicture() {
    QFETCH(int, index);
    const TImageList list;
    QVERIFY(list.Icon(index).isNull());
    QVERIFY(TImageList::ImageResource(index).isEmpty());
}

void TestImageList::statusCodesShowTheImageOfTheirIndex_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("image");  // -1: none
    QTest::newRow("tsActive") << 0 << 0;
    QTest::newRow("tsCancelled") << 1 << 1;
    QTest::newRow("tsImportant") << 2 << 2;
    QTest::newRow("3, never set: the purple book") << 3 << 3;
    QTest::newRow("4, never set: the globe") << 4 << 4;
    QTest::newRow("tsDone") << 5 << 5;
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("7") << 7 << -1;
    QTest::newRow("255") << 255 << -1;
}

void TestImageList::statusCodesShowTheImageOfTheirIndex() {
    QFETCH(int, status);
    QFETCH(int, image);
    const TImageList list;
    const std::optional<int> shown = TImageList::StatusImage(status);
    // -1 can stand for "none" because it is no image index.
    QCOMPARE(shown.value_or(-1), image);
    const QIcon icon = list.StatusIcon(status);
    QCOMPARE(icon.isNull(), image < 0);
    // Pixels are compared because QIcon has no equality operator.
    if (image >= 0) QCOMPARE(icon.pixmap(16, 16).toImage(), list.Icon(image).pixmap(16, 16).toImage());
}

void TestImageList::buttonPicturesHaveGreyedTwins_data() {
    QTest::addColumn<int>("picture");
    QTest::addColumn<TSubjectCheck>("looksRight");
    QTest::newRow("blue notebook") << int(TImageList::bpNotebook) << TSubjectCheck(Blue);
    QTest::newRow("red tick") << int(TImageList::bpRedTick) << TSubjectCheck(Red);
    QTest::newRow("open envelope") << int(TImageList::bpEnvelope) << TSubjectCheck(Warm);
}

void TestImageList::buttonPicturesHaveGreyedTwins() {
    QFETCH(int, picture);
    QFETCH(TSubjectCheck, looksRight);
    const QIcon icon = TImageList::ButtonIcon(static_cast<TImageList::TButtonPicture>(picture));
    // Straight alpha matters here: in a premultiplied image pixel() returns channels already
    // scaled by alpha, which would distort the grey values compared below.
    const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled =
        icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(normal.size(), QSize(16, 16));
    QCOMPARE(disabled.size(), QSize(16, 16));
    const TColourSummary s = Summarise(normal);
    QVERIFY2(looksRight(s), qPrintable(QStringLiteral("mean colour %1 %2 %3").arg(s.Red).arg(s.Green).arg(s.Blue)));
    QVERIFY(Grey(Summarise(disabled)));
    // The twin is the normal picture greyed (up to the rounding of premultiplied alpha).
    const QImage expected = TImageList::Greyed(normal);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb a = disabled.pixel(x, y), b = expected.pixel(x, y);
            QVERIFY(qAbs(qAlpha(a) - qAlpha(b)) <= 1);
            // Faint pixels are skipped because undoing premultiplication magnifies rounding: at
            // alpha 32 one stored step is about 255 / 32, or 8 levels, already the whole
            // tolerance.
            if (qAlpha(a) > 32)
                QVERIFY2(qAbs(qGray(a) - qGray(b)) <= 8, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

// Three pixels cover the alpha cases: opaque black, half-transparent red and fully transparent.
// Each must come out with equal channels and its alpha unchanged.
void TestImageList::greyedTwinKeepsTransparencyAndLightens() {
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(255, 0, 0, 128));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QImage grey = TImageList::Greyed(image);
    for (int x = 0; x < 3; ++x) {
        const QRgb p = grey.pixel(x, 0);
        QCOMPARE(qRed(p), qGreen(p));
        QCOMPARE(qGreen(p), qBlue(p));
        QCOMPARE(qAlpha(p), qAlpha(image.pixel(x, 0)));
    }
    // Black turns a mid grey: the twin reads as faded.
    QVERIFY(qRed(grey.pixel(0, 0)) >= 80);
    // The upper bound keeps black from fading to near white.
    QVERIFY(qRed(grey.pixel(0, 0)) <= 160);
}

// Seven images and three button pictures at two sizes make 20 rows, named by format because they
// are generated.
void TestImageList::builtPicturesAreTheirSourcesDrawn_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("size");
    for (const int size : {16, 32}) {
        for (int i = 0; i < TImageList::Count; ++i)
            QTest::addRow("image %d at %d", i, size) << TImageList::ImageResource(i, size) << size;
        for (const auto picture : {TImageList::bpNotebook, TImageList::bpRedTick, TImageList::bpEnvelope})
            QTest::addRow("button %d at %d", int(picture), size) << TImageList::ButtonResource(picture, size) << size;
    }
}

void TestImageList::builtPicturesAreTheirSourcesDrawn() {
    QFETCH(QString, resource);
    QFETCH(int, size);
    const QImage built = TImageList::Picture(resource, size);
    QVERIFY2(!built.isNull(), qPrintable(resource));
    QCOMPARE(built.size(), QSize(size, size));
    // The source: images/<name>.svg for images/<name>-<size>.rgba, drawn as the program once drew it.
    const QString name = QFileInfo(resource).completeBaseName().section(QLatin1Char('-'), 0, 0);
    // The name is cut at the first hyphen, "none-16" giving "none", so a source whose own name
    // holds a hyphen would not be found.
    QSvgRenderer renderer(QStringLiteral(ORDELIN_IMAGES_DIR "/%1.svg").arg(name));
    QVERIFY(renderer.isValid());
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before the comparison can be
    // exact.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // Painting must be finished before the pixels are read.
    painter.end();
    // Compared as the screen gets them: premultiplied, as a pixmap holds them.
    QCOMPARE(built.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
}

void TestImageList::iconsHoldBothScales() {
    // A high-DPI screen gets the 32-pixel drawing, not the 16-pixel one scaled up.
    const TImageList list;
    for (int i = 0; i < TImageList::Count; ++i) {
        const QList<QSize> sizes = list.Icon(i).availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), qPrintable(QString::number(i)));
        // Listing the size is not enough: the pixmap handed out must equal the 32-pixel resource
        // itself.
        QCOMPARE(list.Icon(i).pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 TImageList::Picture(TImageList::ImageResource(i, 32), 32)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    const QIcon button = TImageList::ButtonIcon(TImageList::bpRedTick);
    QVERIFY(button.availableSizes(QIcon::Disabled).contains(QSize(32, 32)));
    // A resource that holds no picture of that size gives none.
    QVERIFY(TImageList::Picture(TImageList::ImageResource(0, 16), 32).isNull());
    // A missing resource also ends in a null image.
    QVERIFY(TImageList::Picture(QStringLiteral(":/ordelin/images/none-16.rgba"), 16).isNull());
}

// Creates the application object before the tests run, which QPixmap requires.
QTEST_MAIN(TestImageList)
#include "tst_image_list.moc"
