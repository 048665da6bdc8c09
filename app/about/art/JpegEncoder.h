#pragma once
// JPEG writer for the art tool and the tests. The program itself only reads JPEG.

#include <QByteArray>
#include <QImage>

struct TJpegEncodeOptions {
    int quality = 90;
    bool progressive = false;
    bool cmyk = false;  // write four CMYK components instead of YCbCr (or greyscale for a Grayscale8 image)
};

QByteArray EncodeJpeg(const QImage& image, const TJpegEncodeOptions& options = {});
