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

// A picture as a control draws it, made when the program was built
// (decode_picture): a header of four 32-bit words (kShownMagic, the width,
// the height, 1 where it is the picture stretched to that size and 0 where it
// is as decoded), then RGB32 rows; a null image for anything else. Where `data` lies
// on a 32-bit boundary (as the program's resources of such files do) the
// image reads its pixels there, and `data` must outlive it and its copies.
constexpr quint32 kShownMagic = 0x5850'5a51; // "QZPX" as it lies in memory
struct TShownPicture {
    QImage Image;
    bool Stretched = false;
};
TShownPicture PixelsShownAtBuild(QByteArrayView data);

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
    // LoadFromResource on a worker thread: returns at once, and the picture
    // is there when it is first asked for (the calls below wait for it). A
    // broken picture gives the same line on stderr, once decoded. A picture
    // the build made as its control draws it (PATH.rgb32 beside it:
    // quiz_pictures in frame/CMakeLists.txt) is decoded only when asked for.
    void LoadFromResourceInBackground(const QString &path);
    // A picture decoded elsewhere (a PNG of a teacher's question set).
    void SetImage(QImage image)
    {
        m_decoding = {};
        m_image = std::move(image);
        m_resource.clear();
        m_lazy = false;
    }
    // The picture as a control draws it, as the build made it (a program's
    // own picture, LoadFromResourceInBackground): as decoded, or (with a
    // size) stretched to that size. A null image where the build made none
    // of that kind: the control scales and converts it itself.
    QImage ShownAtBuild(QSize stretchedTo = {}) const;

    bool Empty() const { return Image().isNull(); }
    // Nothing loaded, not even on its way: true without waiting for a decoder.
    bool Unset() const { return !m_lazy && !m_decoding.valid() && m_image.isNull(); }
    int Width() const { return Image().width(); }
    int Height() const { return Image().height(); }
    const QImage &Image() const;

private:
    mutable QImage m_image;
    QString m_resource; // the program's resource whose drawn form the build made
    mutable bool m_lazy = false; // decoded from m_resource when first asked for
    mutable std::shared_future<QImage> m_decoding; // valid while not yet taken
};
