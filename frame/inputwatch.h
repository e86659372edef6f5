// The watch on every event the application delivers to a widget. A hidden
// window takes no input: an event for it (a window mapped again from outside,
// a button released after its window was hidden) is dropped. For the rest it
// keeps the time stamp of the latest input, the moment a window shown now
// was asked for, drops a key pressed on a window just shown by an earlier
// input (TForm::JustShown: Enter pressed twice in quick succession moves on
// one window, not two), and makes sure a held key's repeats read as repeats.
#pragma once

#include <QObject>

class QKeyEvent;

class TInputWatch : public QObject {
public:
    quint64 Time = 0; // 0 until an input with a time stamp arrives

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    static bool takesInput(const QEvent *event);
    bool repeatedKey(QObject *receiver, QKeyEvent *key);

    quint32 m_releasedCode = 0;
    quint64 m_releasedAt = 0;
};
