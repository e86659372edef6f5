// The timer: Interval 0 stops the ticks, and setting the value it already has changes nothing.
#pragma once

#include "frame/keys.h"

#include <QBasicTimer>
#include <QObject>

// The Qt timer is held inside, so that nothing starts, stops or re-times it
// past the two rules of Interval.
class TTimer : public QObject {
    Q_OBJECT

public:
    explicit TTimer(QObject *parent);

    int Interval() const { return m_interval; }
    // 0 stops the ticks; setting the value the timer already has changes nothing.
    void SetInterval(int interval);

    // Whether ticks arrive, and in how many milliseconds the next one is due
    // (-1 when they do not).
    bool Running() const { return m_timer.isActive(); }
    int RemainingTime() const;

    TNotifyEvent OnTimer;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    int m_interval = 0;
};
