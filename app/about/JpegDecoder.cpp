#include "app/about/JpegDecoder.h"

#include <QImageReader>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; we leave through longjmp.
// Nothing between the setjmp and the libjpeg calls owns a resource, so no destructor is skipped.
struct TJpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    std::longjmp(errors->jump, 1);
}

// Warnings (for instance data that ends early) are counted by libjpeg itself; nothing is printed.
void EmitMessage(j_common_ptr /*cinfo*/, int /*level*/) {}
void OutputMessage(j_common_ptr /*cinfo*/) {}

struct TDecodeJob {
    jpeg_decompress_struct cinfo;
    TJpegErrorManager errors;
    const QByteArray* data;
    QImage image;
};

// The part of the decode during which libjpeg may leave by longjmp. Holds only trivial locals.
void ReadImage(TDecodeJob& job) {
    jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char*>(job.data->constData()),
                 static_cast<unsigned long>(job.data->size()));
    jpeg_read_header(&job.cinfo, TRUE);

    QImage::Format format;
    switch (job.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        job.cinfo.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        job.cinfo.out_color_space = JCS_RGB;
        format = QImage::Format_RGB888;
        break;
    default: return;  // CMYK and other models: not ours to show
    }

    // A header may claim up to 65500 x 65500 pixels; refuse what Qt would refuse from any image reader.
    const qint64 components = format == QImage::Format_Grayscale8 ? 1 : 3;
    const qint64 bytes = qint64(job.cinfo.image_width) * job.cinfo.image_height * components;
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb > 0 && bytes > qint64(limitMb) * 1024 * 1024) {
        return;
    }

    jpeg_start_decompress(&job.cinfo);
    job.image = QImage(int(job.cinfo.output_width), int(job.cinfo.output_height), format);
    if (job.image.isNull()) {
        return;
    }
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
        JSAMPROW row = job.image.scanLine(int(job.cinfo.output_scanline));
        jpeg_read_scanlines(&job.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&job.cinfo);
}

// Returns false when libjpeg gave up with a fatal error.
bool RunDecode(TDecodeJob& job) {
    if (setjmp(job.errors.jump) != 0) {
        return false;
    }
    ReadImage(job);
    return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& data) {
    if (data.isEmpty()) {
        return {};
    }
    TDecodeJob job{};
    job.data = &data;
    job.cinfo.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = ErrorExit;
    job.errors.pub.emit_message = EmitMessage;
    job.errors.pub.output_message = OutputMessage;
    jpeg_create_decompress(&job.cinfo);
    const bool decoded = RunDecode(job);
    jpeg_destroy_decompress(&job.cinfo);
    if (!decoded) {
        return {};
    }
    return job.image;
}
