// JPEG decoding through libjpeg: what decodes, how faithfully, and what is refused.
#include "JpegEncoder.h"
#include "app/about/AboutPicture.h"
#include "app/about/JpegDecoder.h"

#include <QPainter>
#include <QtTest>

namespace {

// A picture with smooth gradients and a few sharp edges, like the About picture.
QImage SamplePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows from left to right and green from top to bottom, each from 0 to 255: at
            // width 64, x = 63 gives 63 * 255 / 63 = 255. The qMax keeps a one pixel wide or high
            // picture from dividing by zero.
            image.setPixelColor(x, y, QColor(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 128));
        }
    }
    QPainter p(&image);
    // Covers the middle half in both directions. For a 1 x 1 picture the halves round down to 0
    // and nothing is filled.
    p.fillRect(width / 4, height / 4, width / 2, height / 2, QColor(20, 40, 120));
    return image;
}

// Mean absolute difference per channel, 0..255.
double MeanError(const QImage& a, const QImage& b) {
    // Converting both to three bytes per pixel lets greyscale and colour images go through the
    // same loop.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        // Rows are fetched one at a time because QImage pads scan lines to four bytes, so the
        // pixel data is not contiguous.
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            sum += std::abs(int(p[i]) - int(q[i]));
        }
    }
    return sum / (double(x.width()) * x.height() * 3);
}

// The bytes of the first SOFn frame header's height and width fields.
qsizetype FrameSizeOffset(const QByteArray& jpeg) {
    // Starts behind the two bytes of the start marker. The bound keeps all four size bytes, i + 5
    // to i + 8, inside the data.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // Skips the marker (2 bytes), the segment length (2) and the sample precision (1).
            // Height comes first, then width, each two bytes with the high byte first.
            return i + 5;
        }
    }
    return -1;
}

}  // namespace

class TestJpegDecoder : public QObject {
    Q_OBJECT

private slots:
    void decodesWhatLibjpegWrites_data();
    void decodesWhatLibjpegWrites();
    void refusesWhatIsNotAPicture_data();
    void refusesWhatIsNotAPicture();
    void dataEndingInsideTheScanStillDecodes();
    void refusesAClaimedSizeBeyondTheAllocationLimit();
    void aboutPictureIsTheJpegOfItsSource();
};

void TestJpegDecoder::decodesWhatLibjpegWrites_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<double>("maxError");
    QTest::newRow("colour baseline") << QSize(243, 68) << false << false << 92 << QImage::Format_RGB888 << 3.0;
    QTest::newRow("colour progressive") << QSize(243, 68) << false << true << 92 << QImage::Format_RGB888 << 3.0;
    QTest::newRow("colour low quality") << QSize(100, 40) << false << false << 30 << QImage::Format_RGB888 << 8.0;
    QTest::newRow("greyscale") << QSize(64, 64) << true << false << 90 << QImage::Format_Grayscale8 << 3.0;
    QTest::newRow("one pixel") << QSize(1, 1) << false << false << 90 << QImage::Format_RGB888 << 4.0;
    // 17 x 9 is one more than a multiple of 8 each way, so the last blocks are only partly covered
    // by the picture.
    QTest::newRow("odd sizes across blocks") << QSize(17, 9) << false << true << 95 << QImage::Format_RGB888 << 8.0;
}

void TestJpegDecoder::decodesWhatLibjpegWrites() {
    QFETCH(QSize, size);
    QFETCH(bool, grey);
    QFETCH(bool, progressive);
    QFETCH(int, quality);
    QFETCH(QImage::Format, format);
    QFETCH(double, maxError);
    QImage source = SamplePicture(size.width(), size.height());
    if (grey) {
        // The source itself becomes grey, so the error is measured against what was encoded and
        // not against the colours.
        source = source.convertToFormat(QImage::Format_Grayscale8);
    }
    const QImage decoded = DecodeJpeg(EncodeJpeg(source, TJpegEncodeOptions{quality, progressive, false}));
    QVERIFY(!decoded.isNull());
    QCOMPARE(decoded.size(), size);
    QCOMPARE(decoded.format(), format);
    const double error = MeanError(decoded, source);
    QVERIFY2(error <= maxError, qPrintable(QString::number(error)));
}

void TestJpegDecoder::refusesWhatIsNotAPicture_data() {
    const QByteArray good = EncodeJpeg(SamplePicture(32, 16));
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a picture at all");
    QTest::newRow("a PNG") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    QTest::newRow("start marker only") << QByteArray::fromHex("ffd8");
    QTest::newRow("cut inside the header") << good.left(good.size() / 8);
    // A complete JPEG, refused for its colour model alone.
    QTest::newRow("CMYK") << EncodeJpeg(SamplePicture(16, 16), TJpegEncodeOptions{90, false, true});
    QByteArray zeroWidth = good;
    const qsizetype at = FrameSizeOffset(zeroWidth);
    // Offsets 2 and 3 are the width; the height before it keeps its value, so only one dimension
    // is zero.
    zeroWidth[at + 2] = 0;
    zeroWidth[at + 3] = 0;
    QTest::newRow("width zero") << zeroWidth;
}

void TestJpegDecoder::refusesWhatIsNotAPicture() {
    QFETCH(QByteArray, data);
    QVERIFY(DecodeJpeg(data).isNull());
}

void TestJpegDecoder::dataEndingInsideTheScanStillDecodes() {
    const QImage source = SamplePicture(64, 64);
    const QByteArray whole = EncodeJpeg(source);
    // Three quarters of the bytes keep the headers and the start of the scan but lose its end.
    const QImage cut = DecodeJpeg(whole.left(whole.size() * 3 / 4));
    QVERIFY(!cut.isNull());
    QCOMPARE(cut.size(), source.size());
    // The top rows arrived whole; the missing bottom is filled, not left as garbage.
    QVERIFY(MeanError(cut.copy(0, 0, 64, 8), source.copy(0, 0, 64, 8)) < 4.0);
    // The pixel must be nearly grey. In the source it has red 32 * 255 / 63 = 129, green 255 and
    // blue 128, so real picture data here would fail the check.
    const QColor bottom = cut.pixelColor(32, 63);
    QVERIFY(qAbs(bottom.red() - bottom.green()) < 8 && qAbs(bottom.green() - bottom.blue()) < 8);
}

void TestJpegDecoder::refusesAClaimedSizeBeyondTheAllocationLimit() {
    QByteArray data = EncodeJpeg(SamplePicture(16, 16));
    const qsizetype at = FrameSizeOffset(data);
    QVERIFY(at > 0);
    // 65000 x 65000 pixels, about 12 GB once decoded.
    for (int i : {0, 2}) {
        data[at + i] = char(0xFD);
        data[at + i + 1] = char(0xE8);
    }
    QVERIFY(DecodeJpeg(data).isNull());
}

void TestJpegDecoder::aboutPictureIsTheJpegOfItsSource() {
    const QImage picture = AboutPicture();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(243, 68));
    const QImage source(QStringLiteral(ORDELIN_ABOUT_ART_SOURCE));
    // Must hold before MeanError, which walks both images by the size of the first; it also fails
    // when the source file could not be loaded.
    QCOMPARE(source.size(), picture.size());
    const double error = MeanError(picture, source);
    QVERIFY2(error < 4.0, qPrintable(QString::number(error)));
}

QTEST_MAIN(TestJpegDecoder)
#include "tst_jpeg_decoder.moc"
