#include "frame/jpeg.h"

#include "frame/jpeg_errors.h"
#include "frame/resourcebytes.h"

#include <QFile>
#include <QThreadPool>

#include <cstdio>
#include <cstring>

namespace {

// Pictures larger than this are refused rather than decoded.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;
// A progressive file with more scans than this is refused: a crafted file
// could otherwise keep the decoder busy for minutes.
constexpr int kMaxScans = 500;

void limitScans(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        JpegFail(cinfo, "too many scans (more than %d)", kMaxScans);
}

// The decoder in two plain C-style steps, each with its own setjmp and no
// C++ objects in its frame; between them the caller makes the picture the
// pixels go into. On failure libjpeg's state is destroyed and the message is
// in errors->Message.

// Reads the header and starts decompressing to RGB; the size comes back in
// *width and *height.
bool startDecoding(jpeg_decompress_struct *cinfo, TJpegErrors *errors, jpeg_progress_mgr *progress,
                   const unsigned char *data, unsigned long size, int *width, int *height)
{
    cinfo->err = JpegErrors(*errors);
    if (setjmp(errors->JumpBack)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    progress->progress_monitor = limitScans;
    cinfo->progress = progress;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_RGB;
    if (static_cast<long long>(cinfo->image_width) * cinfo->image_height > kMaxPixels)
        JpegFail(reinterpret_cast<j_common_ptr>(cinfo), "picture too large (%ux%u)", cinfo->image_width,
                 cinfo->image_height);
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3)
        JpegFail(reinterpret_cast<j_common_ptr>(cinfo), "not decoded to RGB");
    *width = static_cast<int>(cinfo->output_width);
    *height = static_cast<int>(cinfo->output_height);
    return true;
}

// Decodes the rows into `pixels` (RGB888, `stride` bytes a row) and ends.
bool finishDecoding(jpeg_decompress_struct *cinfo, TJpegErrors *errors, unsigned char *pixels, long stride)
{
    if (setjmp(errors->JumpBack)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = pixels + static_cast<long>(cinfo->output_scanline) * stride;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

} // namespace

QThreadPool *PictureWorker()
{
    static QThreadPool *const worker = [] {
        static QThreadPool pool;
        pool.setMaxThreadCount(1);
        return &pool;
    }();
    return worker;
}

TJPEGDecoded DecodeJpeg(QByteArrayView data)
{
    TJPEGDecoded result;
    if (data.isEmpty()) {
        result.Error = QStringLiteral("no data");
        return result;
    }
    jpeg_decompress_struct cinfo{};
    TJpegErrors errors{};
    jpeg_progress_mgr progress{};
    int width = 0, height = 0;
    if (!startDecoding(&cinfo, &errors, &progress, reinterpret_cast<const unsigned char *>(data.data()),
                       static_cast<unsigned long>(data.size()), &width, &height)) {
        result.Error = QString::fromLocal8Bit(errors.Message);
        return result;
    }
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        result.Error = QStringLiteral("cannot hold the decoded picture");
        return result;
    }
    if (!finishDecoding(&cinfo, &errors, image.bits(), static_cast<long>(image.bytesPerLine()))) {
        result.Error = QString::fromLocal8Bit(errors.Message);
        return result;
    }
    result.Image = std::move(image);
    return result;
}

bool TJPEGImage::LoadFromMemory(QByteArrayView data, const QString &what)
{
    m_decoding = {};
    m_resource.clear();
    m_lazy = false;
    TJPEGDecoded decoded = DecodeJpeg(data);
    m_image = decoded.Image;
    if (!decoded.Error.isEmpty())
        std::fprintf(stderr, "picture %s cannot be shown: %s\n",
                     qPrintable(what.isEmpty() ? QStringLiteral("(in memory)") : what),
                     qPrintable(decoded.Error));
    return decoded.Error.isEmpty();
}

namespace {

// The picture in a file or resource, decoded; where it cannot be, one line
// on stderr, `ok` false and what could be decoded of it.
QImage decodeFile(const QString &path, bool &ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "picture %s cannot be shown: not found\n", qPrintable(path));
        ok = false;
        return {};
    }
    TJPEGDecoded decoded = DecodeJpeg(file.readAll());
    if (!decoded.Error.isEmpty())
        std::fprintf(stderr, "picture %s cannot be shown: %s\n", qPrintable(path), qPrintable(decoded.Error));
    ok = decoded.Error.isEmpty();
    return decoded.Image;
}

} // namespace

bool TJPEGImage::LoadFromResource(const QString &path)
{
    m_decoding = {};
    m_resource.clear();
    m_lazy = false;
    bool ok = false;
    m_image = decodeFile(path, ok);
    return ok;
}

void TJPEGImage::LoadFromResourceInBackground(const QString &path)
{
    // A picture the build made as drawn is decoded only when asked for.
    if (!UnpackedResource(path + QLatin1String(".rgb32")).isEmpty()) {
        m_decoding = {};
        m_image = QImage();
        m_resource = path;
        m_lazy = true;
        return;
    }
    auto promise = std::make_shared<std::promise<QImage>>();
    m_decoding = promise->get_future().share();
    m_image = QImage();
    m_resource.clear();
    m_lazy = false;
    PictureWorker()->start([promise, path] {
        TJPEGImage picture;
        picture.LoadFromResource(path);
        promise->set_value(picture.m_image);
    });
}

TShownPicture PixelsShownAtBuild(QByteArrayView data)
{
    quint32 header[4] = {};
    if (data.size() < qsizetype(sizeof header))
        return {};
    std::memcpy(header, data.data(), sizeof header);
    const qint64 width = header[1], height = header[2];
    if (header[0] != kShownMagic || header[3] > 1 || width <= 0 || height <= 0 || width * height > kMaxPixels ||
        data.size() != qint64(sizeof header) + width * height * 4)
        return {};
    const auto *pixels = reinterpret_cast<const uchar *>(data.data() + sizeof header);
    const QImage there(pixels, int(width), int(height), width * 4, QImage::Format_RGB32);
    return {reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0 ? there : there.copy(), header[3] == 1};
}

QImage TJPEGImage::ShownAtBuild(QSize stretchedTo) const
{
    if (m_resource.isEmpty())
        return {};
    const TShownPicture shown = PixelsShownAtBuild(UnpackedResource(m_resource + QLatin1String(".rgb32")));
    if (shown.Stretched != stretchedTo.isValid() || (shown.Stretched && shown.Image.size() != stretchedTo))
        return {};
    return shown.Image;
}

const QImage &TJPEGImage::Image() const
{
    if (m_lazy) {
        m_lazy = false;
        bool ok = false;
        m_image = decodeFile(m_resource, ok);
    }
    if (m_decoding.valid()) {
        m_image = m_decoding.get();
        m_decoding = {};
    }
    return m_image;
}
