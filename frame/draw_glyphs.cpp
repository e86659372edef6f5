// Draws the bitmap buttons' glyphs when the program is built, so that a
// button costs a copy of pixels, not a path drawn with antialiasing, when
// its window is built:
//
//   draw_glyphs FOLDER
//
// writes FOLDER/KIND-SIDE (as shown) and FOLDER/KIND-SIDE-disabled, each the
// image's 32-bit words as they lie in memory, rows top to bottom.
#include "frame/glyphs.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

bool write(const QString &path, const QImage &image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int y = 0; y < image.height(); ++y)
        file.write(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qt(argc, argv);
    const QDir folder(QFile::decodeName(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "%s: cannot make the folder\n", argv[1]);
        return 1;
    }
    for (TBitBtnKind kind : {TBitBtnKind::bkOK, TBitBtnKind::bkAbort}) {
        for (int side : kGlyphSides) {
            const QString name = GlyphName(kind, side);
            const TGlyphImages glyph = DrawGlyph(kind, side);
            if (glyph.Normal.format() != QImage::Format_ARGB32_Premultiplied ||
                glyph.Disabled.format() != QImage::Format_ARGB32 || glyph.Normal.size() != QSize(side, side)) {
                std::fprintf(stderr, "%s: the glyph is not drawn as the buttons take it\n", qPrintable(name));
                return 1;
            }
            const QString base = folder.filePath(name);
            if (!write(base, glyph.Normal) || !write(base + QLatin1String("-disabled"), glyph.Disabled)) {
                std::fprintf(stderr, "%s: cannot write\n", qPrintable(base));
                return 1;
            }
        }
    }
    return 0;
}
