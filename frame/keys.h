// What every control and window shares: the handler of an event, and Enter
// as the controls take it.
#pragma once

#include <functional>

class QKeyEvent;

using TNotifyEvent = std::function<void()>;

// Enter as every window and button takes it: the main Enter key or the
// keypad's, with no modifier but the keypad's own. A key held down repeats;
// a repeat presses nothing (see IsFreshEnter).
bool IsEnterKey(const QKeyEvent *event);
bool IsFreshEnter(const QKeyEvent *event);
