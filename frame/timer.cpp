/*
 * Drives OnTimer from one held Qt timer that SetInterval starts, re-times or stops; the stored
 * interval decides whether a call has any effect.
 */
#include "frame/timer.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

TTimer::TTimer(QObject *parent)
    : QObject(parent)
{
}

void TTimer::SetInterval(int interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    if (interval <= 0)
        m_timer.stop();
    else
        m_timer.start(interval, Qt::PreciseTimer, this);
}

int TTimer::RemainingTime() const
{
    if (!m_timer.isActive())
        return -1;
    return QAbstractEventDispatcher::instance()->remainingTime(m_timer.timerId());
}

void TTimer::timerEvent(QTimerEvent *event)
{
    // Ticks of another timer started on this object go to QObject.
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (OnTimer)
        OnTimer();
}
