// Draws ImageList1 and the button pictures from their SVG sources at build time, one picture for each
// scale factor the image list offers, so that the program itself never loads an SVG renderer: the
// sources stay the SVGs. The pictures are kept as bare pixels (premultiplied RGBA, one byte a channel
// in that order whatever the machine), not as PNG: decoding a PNG makes Qt load every image format
// plugin it has, the SVG one among them, which would bring back what this saves.
// Usage: ordelin_render_pictures <output folder> <size>... -- <svg file>...
// Writes <output folder>/<name>-<size>.rgba (size x size x 4 bytes) for every file and size.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <vector>

int main(int argc, char** argv) {
    // Drawing into an image needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype split = args.indexOf(QStringLiteral("--"));
    if (args.size() < 5 || split < 3 || split == args.size() - 1) {
        err << "usage: ordelin_render_pictures <output folder> <size>... -- <svg file>...\n";
        return 2;
    }
    const QString out = args[1];
    std::vector<int> sizes;
    for (qsizetype i = 2; i < split; ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            err << "not a size: " << args[i] << '\n';
            return 2;
        }
        sizes.push_back(size);
    }
    if (!QDir().mkpath(out)) {
        err << "cannot make " << out << '\n';
        return 1;
    }
    for (qsizetype i = split + 1; i < args.size(); ++i) {
        QSvgRenderer renderer(args[i]);
        if (!renderer.isValid()) {
            err << "not a picture: " << args[i] << '\n';
            return 1;
        }
        for (const int size : sizes) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
            painter.end();
            const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            const QString target =
                QStringLiteral("%1/%2-%3.rgba").arg(out, QFileInfo(args[i]).completeBaseName()).arg(size);
            QFile file(target);
            bool written = file.open(QIODevice::WriteOnly);
            for (int y = 0; written && y < size; ++y)
                written = file.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), qint64(size) * 4) ==
                          qint64(size) * 4;
            if (!written || !file.flush()) {
                err << "cannot write " << target << '\n';
                return 1;
            }
        }
    }
    return 0;
}
