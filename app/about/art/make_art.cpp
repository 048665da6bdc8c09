// Draws the program's pictures and writes them where the build takes them from:
//   app/about/resources/  the About JPEG, the 16-colour PNG icons, the "OK" tick
//   app/about/art/        the lossless About picture the JPEG was made from
//   packaging/windows/    Ordelin.ico
// Usage: ordelin_art <repository root>   (run it with QT_QPA_PLATFORM=offscreen)

#include "AboutArt.h"
#include "CardStackIcon.h"
#include "IcoWriter.h"
#include "JpegEncoder.h"
#include "OkTick.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

namespace {

// Succeeds only if the file opens and accepts every byte. The result of mkpath is not looked at,
// since a directory that could not be made shows up as a failed open.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The format is named explicitly, so the suffix of the path has no say in it.
bool WriteImage(const QString& path, const QImage& image) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    // Exit codes: 2 for a wrong command line, 1 for a failure while making the pictures, 0 when
    // all were written.
    if (argc != 2) {
        err << "usage: ordelin_art <repository root>\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString resources = root.filePath(QStringLiteral("app/about/resources"));

    const QImage icon16 = DrawCardStackIcon(16);
    const QImage icon32 = DrawCardStackIcon(32);
    const QImage indexed16 = ToIndexed16(icon16);
    const QImage indexed32 = ToIndexed16(icon32);
    // Checked ahead of the writes below, so an icon with, say, 17 colours ends the run before any
    // of them replaces a file.
    if (indexed16.colorCount() > 16 || indexed32.colorCount() > 16) {
        err << "icon uses more than 16 colours\n";
        return 1;
    }
    const QImage art = DrawAboutArt();

    bool ok = true;
    // The &= operator does not short-circuit: each write is attempted even after an earlier one
    // failed, and a single failure is enough to leave ok false.
    ok &= WriteImage(resources + QStringLiteral("/icons/ordelin-16.png"), indexed16);
    ok &= WriteImage(resources + QStringLiteral("/icons/ordelin-32.png"), indexed32);
    ok &= WriteImage(resources + QStringLiteral("/buttons/ok-tick.png"), DrawOkTick(true));
    ok &= WriteImage(resources + QStringLiteral("/buttons/ok-tick-disabled.png"), DrawOkTick(false));
    ok &= WriteImage(root.filePath(QStringLiteral("app/about/art/about-art.png")), art);
    // Quality 92, neither progressive nor CMYK. The JPEG is encoded from the same in-memory
    // picture that was just saved as PNG, so the two files belong together and should be
    // regenerated together.
    ok &= WriteBytes(resources + QStringLiteral("/about.jpg"), EncodeJpeg(art, TJpegEncodeOptions{92, false, false}));
    // The icon takes the pictures as drawn, not the indexed copies that go into the PNG files.
    ok &=
        WriteBytes(root.filePath(QStringLiteral("packaging/windows/Ordelin.ico")), WriteIco16Colours({icon32, icon16}));
    if (!ok) {
        err << "could not write every file under " << root.absolutePath() << "\n";
        return 1;
    }
    return 0;
}
