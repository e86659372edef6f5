// JPEG pictures, decoded with libjpeg from memory into full-size RGB.
// A broken picture never ends the program: decoding reports a clear error
// and leaves the picture empty.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <future>

struct TJPEGDecoded {
    QImage Image;  // RGB888; null on error
    QString Error; // empty on success
};

// Decodes a baseline or progressive JPEG held in memory.
TJPEGDecoded DecodeJpeg(QByteArrayView data);

// A picture decoded when the program was built (decode_picture): exactly
// "P6\nWIDTH HEIGHT\n255\n" and the RGB rows, as the decoder gives them
// (RGB888); null for anything else. The image reads its pixels in `ppm`
// (a resource of the program), which must outlive it and its copies.
QImage PixelsDecodedAtBuild(QByteArrayView ppm);

class QThreadPool;

// The one worker thread that decodes and scales the pictures. Its tasks run
// in the order given, so a picture's scaling always follows its decoding; one
// thread keeps one stack and one allocation arena, where a task per thread
// of the global pool kept several of each resident.
QThreadPool *PictureWorker();

class TJPEGImage {
public:
    // Decodes the data; on error writes one line to stderr and stays empty.
    bool LoadFromMemory(QByteArrayView data, const QString &what = QString());
    bool LoadFromResource(const QString &path);
    // Both take the pixels the build decoded where the resource has them
    // (PATH.ppm beside it: quiz_pictures in frame/CMakeLists.txt).
    // LoadFromResource on a worker thread: returns at once, and the picture
    // is there when it is first asked for (the calls below wait for it). A
    // broken picture gives the same line on stderr, once decoded. Pixels
    // decoded by the build are taken at once.
    void LoadFromResourceInBackground(const QString &path);
    // A picture decoded elsewhere (a PNG of a teacher's question set).
    void SetImage(QImage image)
    {
        m_decoding = {};
        m_image = std::move(image);
    }

    bool Empty() const { return Image().isNull(); }
    // Nothing loaded, not even on its way: true without waiting for a decoder.
    bool Unset() const { return !m_decoding.valid() && m_image.isNull(); }
    int Width() const { return Image().width(); }
    int Height() const { return Image().height(); }
    const QImage &Image() const;

private:
    mutable QImage m_image;
    mutable std::shared_future<QImage> m_decoding; // valid while not yet taken
};
