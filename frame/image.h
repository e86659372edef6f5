// A picture control: a decoded JPEG drawn at its place, stretched to the
// control's size when asked, scaled once on the picture worker.
#pragma once

#include "frame/jpeg.h"

#include <QWidget>
#include <future>

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget *parent);

    const TJPEGImage &Picture() const { return m_picture; }
    // The picture may still be decoding (TJPEGImage::LoadFromResourceInBackground):
    // it is then scaled on the worker as well, and waited for when first drawn.
    void SetPicture(TJPEGImage picture);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Prepare();
    const QImage &Shown();

    TJPEGImage m_picture;
    bool m_stretch = false;
    QImage m_shown; // the picture as drawn: scaled once when stretched
    std::shared_future<QImage> m_scaling; // m_shown on its way from the worker
    QSize m_preparedFor; // the size m_shown is (or is being) made for
    bool m_ready = false; // m_shown is up to date
};
