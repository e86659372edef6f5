// JPEG pictures, decoded with libjpeg from memory into full-size RGB.
// A broken picture never ends the program: decoding reports a clear error
// and leaves the picture empty.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

struct TJPEGDecoded {
    QImage Image;  // RGB888; null on error
    QString Error; // empty on success
};

// Decodes a baseline or progressive JPEG held in memory.
TJPEGDecoded DecodeJpeg(QByteArrayView data);

class TJPEGImage {
public:
    // Decodes the data; on error writes one line to stderr and stays empty.
    bool LoadFromMemory(QByteArrayView data, const QString &what = QString());
    bool LoadFromResource(const QString &path);

    bool Empty() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const QImage &Image() const { return m_image; }

private:
    QImage m_image;
};
