/*
 * Paints the picture in layers on one image: gradient, card stack, title, subtitle and a red rule
 * between the two texts. Font sizes are in pixels, so the layout does not depend on the screen's
 * resolution.
 */
#include "AboutArt.h"

#include "CardStackIcon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QImage DrawAboutArt() {
    QImage image(243, 68, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    QLinearGradient sky(0, 0, 243, 68);
    sky.setColorAt(0.0, QColor(232, 240, 252));
    sky.setColorAt(1.0, QColor(255, 255, 255));
    // Must cover the whole image, whose pixels start uninitialised.
    p.fillRect(image.rect(), sky);

    // Everything important stays inside the 241 x 65 that the window shows.
    PaintCardStack(p, QRectF(6, 7, 50, 50));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(20, 40, 120));
    p.drawText(QPointF(66, 36), QStringLiteral("Ordelin"));

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(11);
    p.setFont(subtitle);
    p.setPen(QColor(70, 70, 90));
    p.drawText(QPointF(68, 53), QStringLiteral("список дел по программам"));

    p.setPen(QPen(QColor(200, 40, 40), 1.0));
    // A 1-pixel pen centred on 41.5 fills exactly row 41; centred on 41 it would blur over two
    // rows.
    p.drawLine(QPointF(66, 41.5), QPointF(232, 41.5));
    return image;
}
