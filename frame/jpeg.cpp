#include "frame/jpeg.h"

#include "frame/jpeg_errors.h"

#include <QFile>
#include <QResource>
#include <QThreadPool>

#include <cstdio>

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

QImage PixelsDecodedAtBuild(QByteArrayView data)
{
    // Exactly "P6\nWIDTH HEIGHT\n255\n", then the rows.
    qsizetype at = 0;
    const auto literal = [&data, &at](QByteArrayView text) {
        const bool there = data.sliced(at).startsWith(text);
        at += there ? text.size() : 0;
        return there;
    };
    const auto number = [&data, &at] {
        long long value = 0;
        const qsizetype from = at;
        while (at < data.size() && at - from < 6 && data[at] >= '0' && data[at] <= '9')
            value = value * 10 + (data[at++] - '0');
        return at > from ? value : -1;
    };
    if (!literal("P6\n"))
        return {};
    const long long width = number();
    if (!literal(" "))
        return {};
    const long long height = number();
    if (!literal("\n255\n") || width <= 0 || height <= 0 || width * height > kMaxPixels ||
        data.size() - at != width * height * 3)
        return {};
    // RGB888, as decoded (Qt scales pictures of each format its own way),
    // read where they lie: the image is a view of `data`, which must outlive
    // it, as the program's resources do.
    return QImage(reinterpret_cast<const uchar *>(data.data() + at), int(width), int(height), width * 3,
                  QImage::Format_RGB888);
}

namespace {

// The pixels the build decoded from the picture at `path` (PATH.ppm beside
// it, stored unpacked: see quiz_pictures in frame/CMakeLists.txt), or a null
// image where there are none or they are not what decode_picture writes.
QImage decodedAtBuild(const QString &path)
{
    const QResource resource(path + QLatin1String(".ppm"));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return PixelsDecodedAtBuild(QByteArrayView(reinterpret_cast<const char *>(resource.data()), resource.size()));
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
    if (QImage decoded = decodedAtBuild(path); !decoded.isNull()) {
        SetImage(std::move(decoded));
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "picture %s cannot be shown: not found\n", qPrintable(path));
        m_image = QImage();
        m_decoding = {};
        return false;
    }
    return LoadFromMemory(file.readAll(), path);
}

void TJPEGImage::LoadFromResourceInBackground(const QString &path)
{
    // Pixels decoded when the program was built cost a copy, not a task.
    if (QImage decoded = decodedAtBuild(path); !decoded.isNull()) {
        SetImage(std::move(decoded));
        return;
    }
    auto promise = std::make_shared<std::promise<QImage>>();
    m_decoding = promise->get_future().share();
    m_image = QImage();
    PictureWorker()->start([promise, path] {
        TJPEGImage picture;
        picture.LoadFromResource(path);
        promise->set_value(picture.m_image);
    });
}

const QImage &TJPEGImage::Image() const
{
    if (m_decoding.valid()) {
        m_image = m_decoding.get();
        m_decoding = {};
    }
    return m_image;
}
