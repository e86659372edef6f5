// How the program meets an X11 window manager and taskbar, the way a form
// library's application does: one taskbar entry for the whole run, titled with
// the application's title, while the windows keep their captions in their
// title bars and have no entries of their own; legacy title properties that
// read right in any locale; a window shown without the keyboard still lies on
// top. Everything X11-specific is here; on other platforms it all does nothing.
#pragma once

#include <QWindow>

#include <functional>
#include <memory>

class QWidget;

// Before a top-level window is mapped (its non-spontaneous show event): no
// taskbar entry of its own, legacy titles written as compound text. When
// `raiseOnceManaged`, it is raised again once the window manager has taken it
// on, since a window manager may put a window that does not take the keyboard
// under the active one.
void PrepareForDesktop(QWidget *window, bool raiseOnceManaged);

// Calls `then` once, when the window is next exposed (shown on the screen).
void WhenExposed(QWidget *window, std::function<void()> then);

// The top-level windows in the window manager's stacking order, bottom first,
// where it tells it (X11); otherwise as given.
QList<QWidget *> InStackingOrder(QList<QWidget *> windows);

// The program's taskbar entry: a managed top-level window titled with the
// application's title and kept minimised, so it shows nothing but the entry
// (with the application's icon). Activating the entry calls `activated`
// (which brings the program's windows forward), and the entry goes back to
// minimised; closing it calls `closed`.
class TTaskbarEntry : public QWindow {
    Q_OBJECT

public:
    // Null where the platform has no such entry (anything but X11).
    static std::unique_ptr<TTaskbarEntry> Create(const QString &title, std::function<void()> activated,
                                                 std::function<void()> closed);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TTaskbarEntry(std::function<void()> activated, std::function<void()> closed);
    void Restored();

    std::function<void()> m_activated;
    std::function<void()> m_closed;
};
