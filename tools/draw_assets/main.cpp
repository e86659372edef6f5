// Redraws every picture of the quiz into one folder:
//   draw_assets [output-folder]     (default: assets)
// Prints nothing on success; on failure prints the reason and exits with 1.

#include "tools/draw_assets/jpeg_writer.h"
#include "tools/draw_assets/palette.h"
#include "tools/draw_assets/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

using namespace draw_assets;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
}

void writePng(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The pixels as the quiz loads its window icon without an image decoder: red,
// green, blue and alpha bytes (not premultiplied), row after row, no header;
// the side of the square follows from the length.
QByteArray rawRgba(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return bytes;
}

void drawAll(const QDir& out)
{
    writeProgressiveJpeg(drawEmblem(), out.filePath(QStringLiteral("emblem.jpg")));
    writeProgressiveJpeg(drawBanner(), out.filePath(QStringLiteral("banner.jpg")));
    writeProgressiveJpeg(drawFormulas(), out.filePath(QStringLiteral("formulas.jpg")));

    const QByteArray svg = iconSvg();
    writeFile(out.filePath(QStringLiteral("icon.svg")), svg);
    for (int size : kIconSizes) {
        const QImage icon = toPalette256(renderIcon(svg, size));
        writePng(icon, out.filePath(QStringLiteral("icon-%1.png").arg(size)));
        writeFile(out.filePath(QStringLiteral("icon-%1.rgba").arg(size)), rawRgba(icon));
    }
}

// Qt's one note on a machine without a login session; not worth a line of
// output on every run. Everything else still goes to stderr.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    // No display is needed, only fonts and a paint engine.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: draw_assets [output-folder]\n");
        return 2;
    }
    const QString outPath = args.size() == 2 ? args.at(1) : QStringLiteral("assets");

    try {
        QDir out(outPath);
        if (!out.mkpath(QStringLiteral(".")))
            throw std::runtime_error("cannot create folder " + outPath.toStdString());
        drawAll(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "draw_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
