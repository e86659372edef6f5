// Decodes a JPEG picture when the program is built, with the program's own
// decoder, into the pixels it would otherwise decode whenever a window with
// the picture is built: a binary PPM (P6), RGB rows top to bottom.
//
//   decode_picture PICTURE.jpg OUT.ppm
#include "frame/jpeg.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE.jpg OUT.ppm\n", argv[0]);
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
    const QImage &image = decoded.Image;
    QSaveFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s: cannot write: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    out.write(QByteArray("P6\n") + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) +
              "\n255\n");
    for (int y = 0; y < image.height(); ++y)
        out.write(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 3);
    if (!out.commit()) {
        std::fprintf(stderr, "%s: cannot write: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
