// Helpers for measuring the clock's ticks outside the message loop.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QtGlobal>

// Keeps a timer running but its ticks away from its handler, so that only
// the ticks the benchmark delivers itself count.
class RealTicksHeld : public QObject {
public:
    explicit RealTicksHeld(QObject *timer) : m_timer(timer) { timer->installEventFilter(this); }
    ~RealTicksHeld() override { m_timer->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Timer; }

private:
    QObject *m_timer;
};

// The offscreen platform warns on every raise of a window; benchmarks that
// raise the time-up window each tick silence that one warning.
inline void SilenceOffscreenWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previous)
            previous(type, context, message);
    });
}
