#pragma once
// JPEG to QImage through libjpeg. Qt's own JPEG plugin is not used: the program carries its decoder.

#include <QByteArray>
#include <QImage>

// Decodes a baseline or progressive JPEG, colour or greyscale, into a QImage (RGB888 or Grayscale8).
// Returns a null image when the data is not a JPEG, is damaged before the first scan line, uses a colour
// model other than these two, or would decode to more bytes than Qt lets any image reader allocate.
// Data that ends early inside the scan decodes like other viewers show it: the missing rest stays grey.
QImage DecodeJpeg(const QByteArray& data);
