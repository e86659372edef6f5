// Decodes a JPEG picture when the program is built, with the program's own
// decoder, into the pixels it would otherwise decode whenever a window with
// the picture is built: the picture as a control draws it, in the windows'
// own 32-bit form (see frame/jpeg.h, PixelsShownAtBuild). With a size, the
// picture stretched to it as a picture control stretches it (TImage), for a
// design that shows it stretched.
//
//   decode_picture PICTURE.jpg SHOWN.rgb32 [WIDTHxHEIGHT]
#include "frame/jpeg.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <cstdio>

namespace {

// The header PixelsShownAtBuild reads, then the rows as they lie in memory.
bool writeShown(const QImage &image, bool stretched, const char *path)
{
    QSaveFile out(QFile::decodeName(path));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s: cannot write: %s\n", path, qPrintable(out.errorString()));
        return false;
    }
    const quint32 header[4] = {kShownMagic, quint32(image.width()), quint32(image.height()), stretched ? 1u : 0u};
    out.write(reinterpret_cast<const char *>(header), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        out.write(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    if (!out.commit()) {
        std::fprintf(stderr, "%s: cannot write: %s\n", path, qPrintable(out.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s PICTURE.jpg SHOWN.rgb32 [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    QFile in(QFile::decodeName(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    const TJPEGDecoded decoded = DecodeJpeg(in.readAll());
    if (!decoded.Error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(decoded.Error));
        return 1;
    }
    QImage shown = decoded.Image;
    if (argc == 4) {
        int width = 0, height = 0;
        char rest = 0;
        if (std::sscanf(argv[3], "%dx%d%c", &width, &height, &rest) != 2 || width <= 0 || height <= 0) {
            std::fprintf(stderr, "%s: not a size WIDTHxHEIGHT\n", argv[3]);
            return 2;
        }
        shown = decoded.Image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!writeShown(shown.convertToFormat(QImage::Format_RGB32), argc == 4, argv[2]))
        return 1;
    return 0;
}
