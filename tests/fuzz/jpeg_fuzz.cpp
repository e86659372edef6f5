// Any bytes given to the picture decoder end in exactly one of two ways:
// a picture and no error, or no picture and an error saying why. Nothing
// else may happen: no crash, no leak, no endless decoding.
#include "frame/jpeg.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TJPEGDecoded decoded =
        DecodeJpeg(QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    const bool picture = !decoded.Image.isNull();
    const bool error = !decoded.Error.isEmpty();
    if (picture == error) {
        std::fprintf(stderr, "DecodeJpeg broke its promise on %zu bytes: image %s (%dx%d), error \"%s\"\n",
                     size, picture ? "set" : "null", decoded.Image.width(), decoded.Image.height(),
                     qPrintable(decoded.Error));
        std::abort();
    }
    if (picture) {
        // A decoded picture is the whole picture, in the promised format.
        if (decoded.Image.format() != QImage::Format_RGB888 || decoded.Image.width() <= 0 ||
            decoded.Image.height() <= 0) {
            std::fprintf(stderr, "DecodeJpeg returned a picture of format %d, %dx%d\n",
                         int(decoded.Image.format()), decoded.Image.width(), decoded.Image.height());
            std::abort();
        }
        // Touch every row, so that a short buffer shows up under ASan.
        volatile unsigned sum = 0;
        for (int y = 0; y < decoded.Image.height(); ++y)
            sum += decoded.Image.constScanLine(y)[decoded.Image.width() * 3 - 1];
    }
    return 0;
}
