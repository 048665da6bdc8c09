/*
 * Compresses a QImage into a JPEG held in memory, using libjpeg. The picture is first brought to
 * one of two pixel layouts, Grayscale8 or RGB888, and then fed to the library one scanline at a
 * time; for CMYK output each row is recomputed from RGB just before it is written. The libjpeg
 * calls depend on their order: error manager, create, destination, image description, defaults,
 * quality and progression, start, rows, finish, destroy.
 */
#include "JpegEncoder.h"

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

QByteArray EncodeJpeg(const QImage& source, const TJpegEncodeOptions& options) {
    // A Grayscale8 image with cmyk set still goes through RGB888, because the CMYK loop reads
    // three bytes per pixel.
    const bool grey = source.format() == QImage::Format_Grayscale8 && !options.cmyk;
    const QImage image = grey ? source : source.convertToFormat(QImage::Format_RGB888);

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself and grows it as
    // needed; releasing it is left to the caller.
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    if (grey) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else if (options.cmyk) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    }
    // Defaults are derived from in_color_space, so it must be set before this call; quality and
    // progression come after it, or the defaults would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);

    std::vector<unsigned char> cmykRow(options.cmyk ? std::size_t(image.width()) * 4 : 0);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* line = image.constScanLine(int(cinfo.next_scanline));
        JSAMPROW row = const_cast<JSAMPROW>(line);
        if (options.cmyk) {
            for (int x = 0; x < image.width(); ++x) {
                const uchar r = line[x * 3], g = line[x * 3 + 1], b = line[x * 3 + 2];
                // Black takes the darkness shared by all three channels, so the subtractions below
                // cannot go under zero. RGB (200, 100, 50) gives k = 55 and then C, M, Y = 0, 100,
                // 150.
                const uchar k = uchar(255 - std::max({r, g, b}));
                cmykRow[std::size_t(x) * 4 + 0] = uchar(255 - r - k);
                cmykRow[std::size_t(x) * 4 + 1] = uchar(255 - g - k);
                cmykRow[std::size_t(x) * 4 + 2] = uchar(255 - b - k);
                cmykRow[std::size_t(x) * 4 + 3] = k;
            }
            row = cmykRow.data();
        }
        // Advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // The final buffer address and size are stored only here, so both are read after this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    // QByteArray copies the bytes, so the library's malloc buffer can be freed next;
    // jpeg_destroy_compress does not free it.
    QByteArray result(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}
