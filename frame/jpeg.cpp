#include "frame/jpeg.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Pictures larger than this are refused rather than decoded.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;
// A progressive file with more scans than this is refused: a crafted file
// could otherwise keep the decoder busy for minutes.
constexpr int kMaxScans = 500;

// libjpeg's default error handler ends the process; this one jumps back
// into DecodeJpeg with the message instead.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void silentMessage(j_common_ptr, int) {}

void limitScans(j_common_ptr cinfo)
{
    auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans (more than %d)", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

} // namespace

// Nothing with a destructor lives between setjmp and the jumps back to it:
// the image is created before, and the error path only destroys libjpeg's state.
TJPEGDecoded DecodeJpeg(QByteArrayView data)
{
    TJPEGDecoded result;
    if (data.isEmpty()) {
        result.Error = QStringLiteral("no data");
        return result;
    }

    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = silentMessage;
    err.message[0] = '\0';
    progress.progress_monitor = limitScans;
    QImage image;

    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        result.Error = QString::fromLocal8Bit(err.message);
        return result;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "picture too large (%ux%u)",
                      cinfo.image_width, cinfo.image_height);
        std::longjmp(err.jump, 1);
    }
    jpeg_start_decompress(&cinfo);

    image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                   QImage::Format_RGB888);
    if (image.isNull() || cinfo.output_components != 3) {
        std::snprintf(err.message, sizeof err.message, "cannot hold the decoded picture");
        std::longjmp(err.jump, 1);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    result.Image = image;
    return result;
}

bool TJPEGImage::LoadFromMemory(QByteArrayView data, const QString &what)
{
    TJPEGDecoded decoded = DecodeJpeg(data);
    m_image = decoded.Image;
    if (!decoded.Error.isEmpty())
        std::fprintf(stderr, "picture %s cannot be shown: %s\n",
                     qPrintable(what.isEmpty() ? QStringLiteral("(in memory)") : what),
                     qPrintable(decoded.Error));
    return decoded.Error.isEmpty();
}

bool TJPEGImage::LoadFromResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "picture %s cannot be shown: not found\n", qPrintable(path));
        m_image = QImage();
        return false;
    }
    return LoadFromMemory(file.readAll(), path);
}
