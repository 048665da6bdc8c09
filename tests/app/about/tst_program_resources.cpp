// The program's icon in its three forms (resources, Windows .ico, scalable), and the desktop files that
// name the program, checked against the one place in code that holds the site and the desktop name.
#include "IcoReader.h"
#include "app/about/ApplicationIcon.h"
#include "app/about/MakerContacts.h"
#include "app/about/PngResource.h"

#include <QFile>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A file that cannot be opened gives an empty array and no error here. The tests notice it later,
// as an icon count of 0 or an empty value where a name was expected.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The literal is joined to the macro by the preprocessor's rules, so the build has to define the
// macro as a quoted string.
const QString kLinux = QStringLiteral(ORDELIN_PACKAGING_DIR "/linux/");

// Text of the first element with this name (and attribute value, when given) in the metainfo.
QString MetainfoText(const QByteArray& xml, const QString& element, const QString& attribute = {},
                     const QString& value = {}) {
    // Broken XML also ends the loop, since atEnd turns true on an error; the result is then empty,
    // as for an element that is not there.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == element &&
            (attribute.isEmpty() || reader.attributes().value(attribute) == value)) {
            // By default a child element inside the text is an error; this mode takes the child's
            // text along.
            return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    return {};
}

// Value of a key of the desktop file's main group.
QString DesktopValue(const QByteArray& desktop, const QString& key) {
    // Keys count only between the main group's header and the next header, so a key of the same
    // name in another group is not picked up.
    bool inEntry = false;
    for (const QString& line : QString::fromUtf8(desktop).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            // Every header line sets the flag anew, which both enters the main group and leaves
            // it.
            inEntry = line.trimmed() == QLatin1String("[Desktop Entry]");
        } else if (inEntry && line.section(QLatin1Char('='), 0, 0) == key) {
            // The key must match whole, so "Icon[ru]" is not taken for "Icon". The value runs to
            // the end of the line, later equals signs included: "Exec=run --mode=x" gives "run
            // --mode=x".
            return line.section(QLatin1Char('='), 1);
        }
    }
    return {};
}

}  // namespace

class TestProgramResources : public QObject {
    Q_OBJECT

private slots:
    void iconHasBothSizes();
    void pngResourcesDecodeAsQtReadsThem_data();
    void pngResourcesDecodeAsQtReadsThem();
    void pngIconsUseAtMostSixteenColours_data();
    void pngIconsUseAtMostSixteenColours();
    void windowsIconIsTheSamePictureInSixteenColours();
    void scalableIconIsValid();
    void desktopFilesNameTheProgram_data();
    void desktopFilesNameTheProgram();
};

void TestProgramResources::iconHasBothSizes() {
    const QIcon icon = ApplicationIcon();
    QVERIFY(!icon.isNull());
    for (int size : {16, 32}) {
        // The exact size must be in the icon. Asking for a pixmap alone would not show that, as a
        // larger image can be scaled down to 16.
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Something is drawn, and the corners show what lies behind.
        QVERIFY(image.hasAlphaChannel());
        // Only the bottom left corner is sampled: pixel (0, 15) of the small image and (0, 31) of
        // the large one.
        QCOMPARE(qAlpha(image.pixel(0, size - 1)), 0);
    }
}

void TestProgramResources::pngResourcesDecodeAsQtReadsThem_data() {
    QTest::addColumn<QString>("path");
    for (const char* name :
         {"icons/ordelin-16.png", "icons/ordelin-32.png", "buttons/ok-tick.png", "buttons/ok-tick-disabled.png"})
        QTest::newRow(name) << QStringLiteral(":/about/%1").arg(QLatin1String(name));
    // This row and the next expect no image at all: one path leads nowhere, the other to a picture
    // of another format.
    QTest::newRow("no such resource") << QStringLiteral(":/about/icons/none.png");
    QTest::newRow("a JPEG") << QStringLiteral(":/about/about.jpg");
}

void TestProgramResources::pngResourcesDecodeAsQtReadsThem() {
    QFETCH(QString, path);
    ApplicationIcon();  // registers the resources
    // Our libpng decode, pixel for pixel what Qt's reader makes of the same file; nothing for what is no PNG.
    const QImage ours = PngResource(path);
    // Qt's reader would gladly decode the JPEG, so for a path without the .png ending the expected
    // image is set to null by hand.
    const QImage qts = path.endsWith(QLatin1String(".png")) ? QImage(path) : QImage();
    QCOMPARE(ours.isNull(), qts.isNull());
    if (qts.isNull()) return;
    // Images of different formats never compare equal in Qt, even with the same pixels, so both
    // are brought to one format first.
    QCOMPARE(ours.convertToFormat(QImage::Format_ARGB32), qts.convertToFormat(QImage::Format_ARGB32));
}

void TestProgramResources::pngIconsUseAtMostSixteenColours_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::newRow("16") << QStringLiteral(":/about/icons/ordelin-16.png") << 16;
    QTest::newRow("32") << QStringLiteral(":/about/icons/ordelin-32.png") << 32;
}

void TestProgramResources::pngIconsUseAtMostSixteenColours() {
    QFETCH(QString, path);
    QFETCH(int, size);
    ApplicationIcon();  // registers the resources
    const QImage image(path);
    QCOMPARE(image.size(), QSize(size, size));
    // colorCount is the size of the colour table and is 0 for an image without one. Such an image
    // would slip under the limit of 16, so the format is checked as well.
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QVERIFY(image.colorCount() <= 16);
    QVERIFY(image.colorCount() >= 3);
}

// Each image in the .ico is compared with the PNG of the same width. The width picks the PNG's
// name, so an unexpected size finds no resource and fails the comparison.
void TestProgramResources::windowsIconIsTheSamePictureInSixteenColours() {
    const QList<TIcoImage> icons = ReadIco(ReadAll(QStringLiteral(ORDELIN_PACKAGING_DIR "/windows/Ordelin.ico")));
    // Data that is not such an icon file gives an empty list. Without this check the loop would
    // not run and nothing in it would be tested.
    QCOMPARE(icons.size(), 2);
    ApplicationIcon();
    QList<int> sizes;
    for (const TIcoImage& icon : icons) {
        QCOMPARE(icon.width, icon.height);
        QCOMPARE(icon.colourCount, 16);
        QCOMPARE(icon.bitCount, 4);
        sizes << icon.width;
        const QImage png = QImage(QStringLiteral(":/about/icons/ordelin-%1.png").arg(icon.width))
                               .convertToFormat(QImage::Format_ARGB32);
        // The comparison covers the alpha and the colour bits of every pixel, so the colour stored
        // under a transparent pixel has to agree too.
        QCOMPARE(icon.image, png);
    }
    // The order is part of the check: the large image comes first in the file.
    QCOMPARE(sizes, QList<int>({32, 16}));
}

void TestProgramResources::scalableIconIsValid() {
    QSvgRenderer svg(QStringLiteral(ORDELIN_ABOUT_DIR "/art/ordelin.svg"));
    QVERIFY(svg.isValid());
    // The drawing's own coordinates span 32 by 32, the same as the larger PNG.
    QCOMPARE(svg.viewBox(), QRect(0, 0, 32, 32));
}

void TestProgramResources::desktopFilesNameTheProgram_data() {
    const QString id = QString::fromLatin1(kDesktopId);
    // The file names are built from the desktop ID, so changing the ID without renaming both files
    // leaves these arrays empty and the rows fail.
    const QByteArray metainfo = ReadAll(kLinux + id + QStringLiteral(".metainfo.xml"));
    const QByteArray desktop = ReadAll(kLinux + id + QStringLiteral(".desktop.in"));

    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("metainfo id") << MetainfoText(metainfo, QStringLiteral("id")) << id;
    QTest::newRow("metainfo launchable") << MetainfoText(metainfo, QStringLiteral("launchable"))
                                         << id + QStringLiteral(".desktop");
    // The type is given because metainfo may hold several url elements, and only the homepage one
    // is meant to match.
    QTest::newRow("metainfo homepage") << MetainfoText(metainfo, QStringLiteral("url"), QStringLiteral("type"),
                                                       QStringLiteral("homepage"))
                                       << QString::fromLatin1(kMakerSiteUrl);
    QTest::newRow("metainfo contact") << MetainfoText(metainfo, QStringLiteral("update_contact"))
                                      << QString::fromLatin1(kSupportEmail);
    // Only the host is compared; the screenshot's path on the site may change freely.
    QTest::newRow("screenshot on the site")
        << QUrl(MetainfoText(metainfo, QStringLiteral("image"))).host() << QString::fromLatin1(kMakerSiteHost);
    QTest::newRow("desktop icon") << DesktopValue(desktop, QStringLiteral("Icon")) << id;
    // The menu starts the program through its launcher, which only the install places.
    QTest::newRow("desktop command") << DesktopValue(desktop, QStringLiteral("Exec"))
                                     << QStringLiteral("@ORDELIN_LAUNCHER_EXEC@");
    QTest::newRow("metainfo program") << MetainfoText(metainfo, QStringLiteral("binary")) << QStringLiteral("Ordelin");
}

void TestProgramResources::desktopFilesNameTheProgram() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    // A missing file or key yields an empty actual value. This check keeps it from passing against
    // an expected value that is empty as well.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(actual, expected);
}

QTEST_MAIN(TestProgramResources)
#include "tst_program_resources.moc"
