#include "frame/inputwatch.h"

#include "frame/form.h"

#include <QCoreApplication>
#include <QKeyEvent>

bool TInputWatch::eventFilter(QObject *receiver, QEvent *event)
{
    if (!receiver->isWidgetType() || !takesInput(event))
        return false;
    auto *form = qobject_cast<TForm *>(static_cast<QWidget *>(receiver)->window());
    if (form && !form->isVisible())
        return true;
    if (event->isInputEvent())
        if (const quint64 time = static_cast<QInputEvent *>(event)->timestamp())
            Time = time;
    const bool press = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (press && form && form->JustShown(static_cast<QKeyEvent *>(event)->timestamp())) {
        // Taken, so that no shortcut and no control acts on it. (A release
        // alone presses nothing: a button clicks only on the release of a
        // press it saw.)
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return repeatedKey(receiver, static_cast<QKeyEvent *>(event));
    return false;
}

bool TInputWatch::takesInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return event->isInputEvent();
    }
}

// X11 repeats a held key as a release and a press with one time stamp.
// Qt marks them as repeats only when it sees both at once; when the press
// comes a moment later, both arrive unmarked. Such a press is sent on
// marked, in place of the unmarked one.
bool TInputWatch::repeatedKey(QObject *receiver, QKeyEvent *key)
{
    const quint64 time = key->timestamp();
    const quint32 code = key->nativeScanCode();
    if (key->type() == QEvent::KeyRelease) {
        m_releasedCode = code;
        m_releasedAt = time;
        return false;
    }
    if (key->isAutoRepeat() || time == 0 || code == 0 || code != m_releasedCode || time != m_releasedAt)
        return false;
    QKeyEvent repeat(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), key->text(), true, key->count(), key->device());
    repeat.setTimestamp(time);
    QCoreApplication::sendEvent(receiver, &repeat);
    return true;
}
