#include "frame/image.h"

#include <QPainter>
#include <QResizeEvent>
#include <QThreadPool>

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(TJPEGImage picture)
{
    m_picture = std::move(picture);
    Prepare();
}

void TImage::SetStretch(bool stretch)
{
    if (stretch == m_stretch)
        return;
    m_stretch = stretch;
    Prepare();
}

// Takes the picture as the build made it for the control where it did;
// otherwise scales a stretched picture to the control's size on the picture
// worker, off the path of the window's first paint, where the picture is
// still decoding or large; the control takes the result when it is first
// drawn. Nothing to scale (no picture yet, no size) starts no task.
void TImage::Prepare()
{
    m_ready = false;
    m_scaling = {};
    m_preparedFor = size();
    if (QImage shown = m_picture.ShownAtBuild(m_stretch ? size() : QSize()); !shown.isNull()) {
        m_shown = std::move(shown);
        m_ready = true;
        update();
        return;
    }
    if (m_stretch && !size().isEmpty() && !m_picture.Unset()) {
        auto promise = std::make_shared<std::promise<QImage>>();
        m_scaling = promise->get_future().share();
        PictureWorker()->start([promise, picture = m_picture, size = size()] {
            const QImage &image = picture.Image();
            promise->set_value(image.isNull() ? image
                                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        });
    }
    update();
}

const QImage &TImage::Shown()
{
    if (!m_ready) {
        m_shown = m_scaling.valid() ? m_scaling.get() : m_picture.Image();
        m_scaling = {};
        m_ready = true;
    }
    // Drawn as 32-bit pixels, the windows' own form, converted once: a
    // picture of 24-bit ones would be converted at every paint, on threads
    // Qt starts for it.
    if (m_shown.format() == QImage::Format_RGB888)
        m_shown = m_shown.convertToFormat(QImage::Format_RGB32);
    return m_shown;
}

void TImage::resizeEvent(QResizeEvent *event)
{
    // A window's first show delivers the size set while it was built, which
    // the picture is already being scaled to.
    if (m_stretch && event->size() != m_preparedFor)
        Prepare();
}

void TImage::paintEvent(QPaintEvent *)
{
    const QImage &shown = Shown();
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}
