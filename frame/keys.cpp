/*
 * Recognises unmodified Enter in key events, with or without auto-repeats.
 */
#include "frame/keys.h"

#include <QKeyEvent>

bool IsEnterKey(const QKeyEvent *event)
{
    // Shift with keypad Enter still leaves Shift after the mask, so it fails.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsFreshEnter(const QKeyEvent *event)
{
    return IsEnterKey(event) && !event->isAutoRepeat();
}
