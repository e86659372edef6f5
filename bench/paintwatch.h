// Watches for the first paint of a window and then, once that paint is done
// and on the screen, prints "painted built_ms=N" on stdout for bench_runner,
// N being the time from the watch's creation (made right after the
// QApplication) to the window being shown: the time spent building windows.
// Then it calls `painted`.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <cstdio>
#include <functional>

class PaintWatch : public QObject {
public:
    // Watches every object for a paint of a widget named `name`.
    PaintWatch(QString name, std::function<void()> painted)
        : m_name(std::move(name))
        , m_painted(std::move(painted))
    {
        m_clock.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_shownNs < 0 && event->type() == QEvent::Show && watched->objectName() == m_name)
            m_shownNs = m_clock.nsecsElapsed();
        if (!m_done && event->type() == QEvent::Paint && watched->objectName() == m_name) {
            m_done = true;
            // Queued: runs after the whole window is painted and flushed.
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    std::printf("painted built_ms=%.2f\n", m_shownNs / 1e6);
                    std::fflush(stdout);
                    if (m_painted)
                        m_painted();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString m_name;
    std::function<void()> m_painted;
    bool m_done = false;
    QElapsedTimer m_clock;
    qint64 m_shownNs = -1;
};
