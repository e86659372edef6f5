// Runs draw_assets into a scratch folder and checks what it wrote.
//   check_assets <path-to-draw_assets> <scratch-folder>
// Ends with "N passed, N failed"; exits non-zero when anything failed.

#include "frame/jpeg_errors.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QSvgRenderer>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace {

// Shared by the whole run: check() counts here, and main turns the two totals into the summary
// line and the exit code.
int passed = 0;
int failed = 0;

// Counts the outcome and carries on either way, so one run reports every failure it reaches. A
// caller whose later checks need the tested data has to return by itself.
void check(bool ok, const std::string& what)
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

// What the file's header declares, filled in by decodeJpeg, plus the decoded picture, which
// readJpeg adds once decoding has succeeded. colorSpace is how the file stores its colours, not
// the RGB they are decoded to.
struct JpegFacts {
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool progressive = false;
    bool jfif = false;
    int precision = 0;
    QImage pixels;
};

// Decodes with libjpeg directly so that the header facts come from the file
// itself and not from whatever an image plugin chooses to report. Only
// pictures of the expected size are decoded, into `rgb` (RGB888, that size).
bool decodeJpeg(const QByteArray& bytes, QSize expected, JpegFacts* facts, QImage* rgb)
{
    jpeg_decompress_struct cinfo;
    TJpegErrors errors;
    cinfo.err = JpegErrors(errors);
    // A longjmp to JumpBack resumes here with a non-zero value, so the branch frees the
    // decompressor and reports failure. The jump point has to be set before the first libjpeg call
    // that can raise an error.
    if (setjmp(errors.JumpBack)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The source reads straight from this buffer without copying it, so `bytes` must stay alive
    // and unchanged until decoding ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    facts->width = static_cast<int>(cinfo.image_width);
    facts->height = static_cast<int>(cinfo.image_height);
    facts->components = cinfo.num_components;
    facts->colorSpace = cinfo.jpeg_color_space;
    facts->progressive = cinfo.progressive_mode;
    facts->jfif = cinfo.saw_JFIF_marker;
    facts->precision = cinfo.data_precision;
    // This has to come before any row is written: `rgb` was allocated for the expected size, and a
    // larger picture would run past its buffer.
    if (facts->width != expected.width() || facts->height != expected.height()) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    // jpeg_read_header fills in the default output colour space, so the choice must come after it
    // and before jpeg_start_decompress. RGB gives three bytes per pixel, matching RGB888.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, which drives the loop. The row address is
        // asked for each time because QImage pads rows to four bytes: 171 pixels take 513 bytes
        // but occupy 516.
        JSAMPROW row = rgb->scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Gives nullopt when the file cannot be opened, cannot be decoded or has another size. The callers
// report all three through a single "readable at" check and skip the rest of that picture.
std::optional<JpegFacts> readJpeg(const QString& path, QSize expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    JpegFacts facts;
    QImage rgb(expected, QImage::Format_RGB888);
    if (!decodeJpeg(bytes, expected, &facts, &rgb))
        return std::nullopt;
    facts.pixels = rgb.convertToFormat(QImage::Format_RGB32);
    return facts;
}

// Compares channel by channel with the limits included: a tolerance of 8 around 0xc0 (192) accepts
// 184 to 200 in each of red, green and blue.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Clips the area to the picture first, so a rectangle reaching outside is harmless and one wholly
// outside counts 0. QRect's bottom() and right() are the last row and column inside, hence the <=
// in both loops.
int countPixels(const QImage& image, QRect area, const std::function<bool(QColor)>& wanted)
{
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (wanted(image.pixelColor(x, y)))
                ++n;
    return n;
}

// Lightness is the mean of the largest and smallest channel, so saturated dark colours count as
// well as black, while a grey ground of 0xc0 (192) or 0xef (239) stays well above the limit.
bool isDarkInk(QColor c) { return c.lightness() < 110; }

void checkJpegBasics(const std::string& name, const JpegFacts& f, QSize size)
{
    check(f.width == size.width() && f.height == size.height(), name + ": exact size");
    check(f.progressive, name + ": progressive encoding");
    check(f.components == 3 && f.colorSpace == JCS_YCbCr, name + ": 3-component YCbCr");
    check(f.precision == 8, name + ": 8-bit samples");
    check(f.jfif, name + ": JFIF header");
}

// The sample points and areas are fixed pixel positions that follow the layout in emblem.cpp, so
// moving the plate, disc or caption there means adjusting them here.
void checkEmblem(const QString& dir)
{
    const QSize size(280, 170);
    const auto f = readJpeg(dir + "/emblem.jpg", size);
    check(f.has_value(), "emblem.jpg: readable at 280 x 170");
    if (!f)
        return;
    checkJpegBasics("emblem.jpg", *f, size);
    const QImage& im = f->pixels;
    const QColor silver(0xc0, 0xc0, 0xc0);
    check(near(im.pixelColor(1, 1), silver, 8) && near(im.pixelColor(278, 1), silver, 8)
              && near(im.pixelColor(1, 168), silver, 8),
          "emblem.jpg: silver-grey ground around the plate");
    // Green must lead both other channels by more than 40, which rules out greys and yellows. The
    // plate's top colour (47, 163, 82) passes, since 163 exceeds both 87 and 122.
    const auto green = [](QColor c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; };
    // The area holds 90 * 60 = 5400 pixels, so more than 4860 must be green.
    check(countPixels(im, QRect(170, 90, 90, 60), green) > 90 * 60 * 9 / 10,
          "emblem.jpg: green plate on the right");
    // The bevel: lighter than the plate at the top edge, darker at the bottom edge.
    check(im.pixelColor(200, 9).lightness() > im.pixelColor(200, 100).lightness() + 40,
          "emblem.jpg: light bevel on the plate's top");
    // The plate ends at y = 159 and its bevel is 4 px deep, so y = 157 lies in the lower bevel;
    // likewise x = 268 below lies in the right one, which spans 266 to 270. Both are compared with
    // the same face pixel.
    check(im.pixelColor(200, 157).lightness() + 25 < im.pixelColor(200, 100).lightness(),
          "emblem.jpg: shadowed bevel on the plate's bottom");
    check(im.pixelColor(268, 100).lightness() + 25 < im.pixelColor(200, 100).lightness(),
          "emblem.jpg: shadowed bevel on the plate's right");
    const auto red = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 80; };
    const auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 120; };
    // The disc's centre is at y = 67, so rows 55 to 79 reach 12 px to either side of its reddest
    // part.
    check(countPixels(im, QRect(40, 55, 116, 25), red) > 150, "emblem.jpg: red band across the disc");
    check(countPixels(im, QRect(60, 27, 80, 10), yellow) > 40, "emblem.jpg: yellow top of the disc");
    check(countPixels(im, QRect(40, 122, 120, 34), yellow) > 300,
          "emblem.jpg: yellow caption under the disc");
    check(countPixels(im, QRect(60, 25, 80, 90), isDarkInk) > 400,
          "emblem.jpg: root sign and letter drawn over the disc");
}

void checkBanner(const QString& dir)
{
    const QSize size(373, 40);
    const auto f = readJpeg(dir + "/banner.jpg", size);
    check(f.has_value(), "banner.jpg: readable at 373 x 40");
    if (!f)
        return;
    checkJpegBasics("banner.jpg", *f, size);
    const QImage& im = f->pixels;
    const QColor silver(0xc0, 0xc0, 0xc0);
    // Nothing of the lettering may be cut by the edge: the outermost pixels are
    // ground. The tolerance allows for JPEG ringing near the letters, not for
    // navy or sky-blue paint.
    const auto notGround = [&](QColor c) { return !near(c, silver, 48); };
    // Four strips one pixel thick, one per side. Corner pixels are counted twice, which does not
    // matter because only a total of zero passes.
    const int onEdge = countPixels(im, QRect(0, 0, 373, 1), notGround)
        + countPixels(im, QRect(0, 39, 373, 1), notGround)
        + countPixels(im, QRect(0, 0, 1, 40), notGround)
        + countPixels(im, QRect(372, 0, 1, 40), notGround);
    check(onEdge == 0, "banner.jpg: lettering fits inside the banner");
    // The bounds enclose the fill colour (135, 206, 250). Silver at 192 in every channel fails on
    // both blue and red, so the ground is not counted as lettering.
    const auto sky = [](QColor c) { return c.blue() > 200 && c.green() > 160 && c.red() > 90 && c.red() < 190; };
    const auto navy = [](QColor c) { return c.blue() > 90 && c.red() < 60 && c.green() < 60; };
    check(countPixels(im, im.rect(), sky) > 800, "banner.jpg: sky-blue letter faces");
    check(countPixels(im, im.rect(), navy) > 800, "banner.jpg: navy outline and extrusion");
    // The lettering spans most of the width: left quote near the left, right quote near the right.
    const auto columnHasInk = [&](int x) { return countPixels(im, QRect(x, 0, 1, 40), notGround) > 0; };
    // The two scans walk inwards from opposite sides. Without any ink they stop at 373 and -1, and
    // both values fail the check below.
    int first = 0;
    while (first < 373 && !columnHasInk(first))
        ++first;
    int last = 372;
    while (last >= 0 && !columnHasInk(last))
        --last;
    // Allows the same slack on both sides: ink must begin by column 11 and reach at least column
    // 361, which is 11 short of the last column, 372.
    check(first < 12 && last > 360, "banner.jpg: title spans the banner's width");
}

void checkFormulas(const QString& dir)
{
    const QSize size(171, 140);
    const auto f = readJpeg(dir + "/formulas.jpg", size);
    check(f.has_value(), "formulas.jpg: readable at 171 x 140");
    if (!f)
        return;
    checkJpegBasics("formulas.jpg", *f, size);
    const QImage& im = f->pixels;
    check(near(im.pixelColor(0, 0), QColor(0xef, 0xef, 0xef), 6)
              && near(im.pixelColor(170, 139), QColor(0xef, 0xef, 0xef), 6),
          "formulas.jpg: ground of the window face");
    // Row centres lie 37 px apart, so the bands of 18 px either side used below meet without
    // overlapping: 0 to 31, 32 to 68, 69 to 105, and 106 to the bottom edge.
    const int centres[] = {13, 50, 87, 124};
    for (int row = 0; row < 4; ++row) {
        const int cy = centres[row];
        const std::string name = "formulas.jpg row " + std::to_string(row + 1);
        // Digit-height band around the centre must carry ink; the midline
        // between rows must stay clear so the rows do not run together.
        check(countPixels(im, QRect(0, cy - 5, 171, 11), isDarkInk) > 120, name + ": has ink at its centre");
        // The bounds start inside out so that the first dark pixel sets all four. A row without
        // ink keeps left = 171 and right = -1 and fails the checks that follow.
        int left = 171, right = -1, top = 140, bottom = -1;
        for (int y = std::max(0, cy - 18); y <= std::min(139, cy + 18); ++y)
            for (int x = 0; x < 171; ++x)
                if (isDarkInk(im.pixelColor(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        check(left >= 2 && left <= 8, name + ": starts a few px from the left edge");
        check(right <= 168 && right > 110, name + ": fits the width");
        // The difference is one less than the number of pixel rows covered, so the accepted glyph
        // heights are 15 to 27 rows.
        check(bottom - top >= 14 && bottom - top <= 26, name + ": glyphs of a readable size");
        // Dividing by 2.0 keeps the half pixel: ink from y = 5 to 22 has its middle at 13.5, half
        // a pixel from the first centre, 13.
        check(std::abs((top + bottom) / 2.0 - cy) <= 4.0, name + ": centred on its row");
    }
    // Each gap is the last line of one row's band and the first line of the next: 31 and 32, 68
    // and 69, 105 and 106.
    for (int gap : {31, 68, 105})
        check(countPixels(im, QRect(0, gap, 171, 2), isDarkInk) == 0,
              "formulas.jpg: clear space between rows at y=" + std::to_string(gap));
}

// The PNG's own header, read as bytes rather than through an image plugin: an
// 8-bit palette picture (colour type 3) whose palette has at most 256 entries
// and a transparency table.
void checkPalettePng(const QString& path, const std::string& name)
{
    QFile file(path);
    // A file that cannot be opened is treated as empty, so it fails the first check and returns
    // before any byte is indexed.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // PNG stores its numbers with the high byte first. The uchar casts keep bytes of 0x80 and
    // above from being sign-extended where char is signed. The caller must make sure four bytes
    // exist from `at`.
    const auto be32 = [&](qsizetype at) {
        return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16
            | quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
    };
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 for length, 4 for type, 13 of
    // data and 4 of checksum. The type therefore starts at 8 + 4 = 12.
    check(bytes.size() > 33 && bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.mid(12, 4) == "IHDR", name + ": a PNG");
    if (bytes.size() <= 33)
        return;
    // IHDR's data starts at 16 with four bytes each of width and height, which puts the bit depth
    // at 24 and the colour type at 25.
    check(bytes[24] == 8 && bytes[25] == 3, name + ": 8-bit indexed colour (bit depth "
              + std::to_string(int(bytes[24])) + ", colour type " + std::to_string(int(bytes[25])) + ")");
    quint32 paletteEntries = 0;
    bool transparency = false;
    // Walks the chunks from just after the signature, going on only while a full length and type
    // field, 8 bytes, remains.
    for (qsizetype at = 8; at + 8 <= bytes.size();) {
        const quint32 length = be32(at);
        const QByteArray type = bytes.mid(at + 4, 4);
        // A palette entry is three bytes, so a chunk of 768 bytes holds 256 colours.
        if (type == "PLTE")
            paletteEntries = length / 3;
        if (type == "tRNS")
            transparency = length > 0;
        // The length covers the data alone; 12 more bytes hold the length, type and checksum. IHDR
        // with 13 data bytes leads from 8 to 33.
        at += 12 + qsizetype(length);
    }
    check(paletteEntries > 0 && paletteEntries <= 256,
          name + ": a palette of 1 to 256 colours (" + std::to_string(paletteEntries) + ")");
    check(transparency, name + ": a transparency table");
}

// The raw pixels beside the PNG (red, green, blue, alpha bytes, row after row)
// are exactly the PNG's pixels.
void checkRawPixels(const QString& path, const QImage& png, const std::string& name)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Both dimensions are taken from the width, so the picture passed in has to be square.
    const int side = png.width();
    check(bytes.size() == qsizetype(side) * side * 4, name + ": " + std::to_string(side) + " x "
              + std::to_string(side) + " x 4 bytes");
    // The comparison below indexes by position without further bounds checks, so a file of any
    // other length must stop here.
    if (bytes.size() != qsizetype(side) * side * 4)
        return;
    int differing = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Rows follow each other without padding: with a side of 16, pixel x = 3, y = 2 starts
            // at byte (2 * 16 + 3) * 4 = 140.
            const char* p = bytes.constData() + (qsizetype(y) * side + x) * 4;
            if (qRgba(uchar(p[0]), uchar(p[1]), uchar(p[2]), uchar(p[3])) != png.pixel(x, y))
                ++differing;
        }
    check(differing == 0, name + ": the same pixels as the PNG (" + std::to_string(differing) + " differ)");
}

void checkIcons(const QString& dir)
{
    QSvgRenderer svg(dir + "/icon.svg");
    check(svg.isValid(), "icon.svg: parses");
    check(svg.viewBoxF() == QRectF(0, 0, 48, 48), "icon.svg: viewBox 0 0 48 48");
    for (int s : {16, 24, 32, 48}) {
        const std::string name = "icon-" + std::to_string(s) + ".png";
        const QString png = dir + QString("/icon-%1.png").arg(s);
        checkPalettePng(png, name);
        QImage im(png);
        check(!im.isNull() && im.size() == QSize(s, s), name + ": exact size");
        if (im.isNull())
            continue;
        // The palette has to be inspected before the conversion below, which replaces the indexed
        // picture with a 32-bit one.
        check(im.format() == QImage::Format_Indexed8 && im.colorCount() <= 256,
              name + ": read back as 256 colours at most");
        im = im.convertToFormat(QImage::Format_ARGB32);
        // Strictly between clear and solid: a palette with only on-or-off transparency would give
        // no such pixel.
        const auto softEdge = [](QColor c) { return c.alpha() > 0 && c.alpha() < 255; };
        check(countPixels(im, im.rect(), softEdge) > 0, name + ": soft edges (partial transparency kept)");
        checkRawPixels(dir + QString("/icon-%1.rgba").arg(s), im, "icon-" + std::to_string(s) + ".rgba");
        check(im.hasAlphaChannel() && im.pixelColor(0, s - 1).alpha() == 0
                  && im.pixelColor(s - 1, 0).alpha() == 0,
              name + ": transparent corners");
        // The colour tests below build on this, so faint edge pixels do not count towards any of
        // the colours.
        const auto opaque = [](QColor c) { return c.alpha() > 200; };
        const auto blue = [&](QColor c) { return opaque(c) && c.blue() > c.red() + 50; };
        const auto red = [&](QColor c) { return opaque(c) && c.red() > 170 && c.green() < 90 && c.blue() < 90; };
        const auto white = [&](QColor c) { return opaque(c) && c.lightness() > 225; };
        // Thresholds scale with the icon. At 16 px the area is 256: more than 21 blue, at least 2
        // red and more than 6 white pixels. At 48 px it is 2304: more than 192, at least 11 and
        // more than 57.
        const int area = s * s;
        check(countPixels(im, im.rect(), blue) > area / 12, name + ": blue scroll");
        check(countPixels(im, im.rect(), red) >= std::max(2, area / 200), name + ": red hand");
        check(countPixels(im, im.rect(), white) > area / 40, name + ": white dial");
    }
}

} // namespace

// Exit codes: 0 when every check passed, 1 when any failed, 2 for wrong arguments, in which case
// nothing is deleted or run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_assets <draw_assets> <scratch-folder>\n");
        return 2;
    }
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    // Clears the results of an earlier run, which could otherwise pass in place of pictures the
    // tool failed to write. Everything in the folder is lost, so it must be one used for nothing
    // else.
    QDir(dir).removeRecursively();

    QProcess run;
    run.start(tool, {dir});
    // -1 waits without a time limit. The result is false when the tool could not be started, and
    // the check below then does not look at the exit status.
    const bool finished = run.waitForFinished(-1);
    const QByteArray out = run.readAllStandardOutput();
    const QByteArray err = run.readAllStandardError();
    check(finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
          "draw_assets exits with 0 (stderr: " + err.toStdString() + ")");
    check(out.isEmpty() && err.isEmpty(), "draw_assets prints nothing on success");

    // These run even after the tool has failed, so the report also shows which pictures are
    // missing or wrong.
    checkEmblem(dir);
    checkBanner(dir);
    checkFormulas(dir);
    checkIcons(dir);

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
