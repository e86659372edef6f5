#include "tools/draw_assets/jpeg_writer.h"

#include "frame/jpeg_errors.h"

#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace draw_assets {
namespace {

// Plain C-style encoder: no C++ objects with destructors live in this frame,
// so longjmp out of libjpeg is safe. The caller owns *out (free()).
bool encodeRgb(const unsigned char* pixels, int width, int height, long stride,
               int quality, unsigned char** out, unsigned long* outSize,
               char* message)
{
    jpeg_compress_struct cinfo;
    TJpegErrors errors;
    cinfo.err = JpegErrors(errors);

    if (setjmp(errors.JumpBack)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.Message);
        return false;
    }

    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);

    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);

    // The pictures are small and full of thin coloured edges; 2x2 chroma
    // subsampling would smear the navy outlines, so keep full resolution.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = 96;
    cinfo.Y_density = 96;
    jpeg_simple_progression(&cinfo);

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes a non-const row pointer but only reads from it.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<long>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

void writeProgressiveJpeg(const QImage& image, const QString& path, int quality)
{
    if (image.isNull())
        throw std::runtime_error("cannot write an empty picture to " + path.toStdString());

    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);

    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = encodeRgb(rgb.constBits(), rgb.width(), rgb.height(),
                              static_cast<long>(rgb.bytesPerLine()), quality,
                              &encoded, &encodedSize, message);
    if (!ok) {
        std::free(encoded);
        throw std::runtime_error("JPEG encoding of " + path.toStdString() + " failed: " + message);
    }

    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char*>(encoded), static_cast<qint64>(encodedSize))
               == static_cast<qint64>(encodedSize)
        && file.commit();
    std::free(encoded);
    if (!written)
        throw std::runtime_error("cannot write " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
}

} // namespace draw_assets
