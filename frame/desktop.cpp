#include "frame/desktop.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <array>

namespace {

// Calls `then` once, at the window's first exposure from now on.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWidget *widget, std::function<void()> then)
        : QObject(widget->windowHandle())
        , m_then(std::move(then))
    {
        widget->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && m_then) {
            watched->removeEventFilter(this);
            const std::function<void()> then = std::move(m_then);
            m_then = nullptr;
            deleteLater();
            then();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void WhenExposed(QWidget *window, std::function<void()> then)
{
    window->winId(); // its native window, to watch
    new ExposeWatch(window, std::move(then));
}

#if QT_CONFIG(xcb)
// Xlib last: its macros (None, Bool, FocusIn, ...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>
#endif

namespace {

#if QT_CONFIG(xcb)

// The connection Qt's X11 platform uses, or none on any other platform.
struct X11 {
    xcb_connection_t *Connection = nullptr;
    Display *Xlib = nullptr;
    xcb_window_t Root = 0;

    explicit operator bool() const { return Connection && Xlib; }
};

X11 x11()
{
    auto *native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native || !native->connection() || !native->display())
        return {};
    return {native->connection(), native->display(), static_cast<xcb_window_t>(DefaultRootWindow(native->display()))};
}

// The few atoms of the window manager's protocol that are not predefined,
// interned in one round trip (once: see atomsOf).
struct Atoms {
    enum { WmState, SkipTaskbar, IconName, Utf8String, Stacking, Count };
    std::array<xcb_atom_t, Count> Atom{};

    Atoms() = default;
    explicit Atoms(xcb_connection_t *connection)
    {
        static constexpr std::array<const char *, Count> kNames = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                                                   "_NET_WM_ICON_NAME", "UTF8_STRING",
                                                                   "_NET_CLIENT_LIST_STACKING"};
        std::array<xcb_intern_atom_cookie_t, Count> cookies{};
        for (int i = 0; i < Count; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, uint16_t(qstrlen(kNames[i])), kNames[i]);
        for (int i = 0; i < Count; ++i) {
            if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr)) {
                Atom[i] = reply->atom;
                free(reply);
            }
        }
    }
    xcb_atom_t operator[](int which) const { return Atom[which]; }
};

// Atoms keep their values as long as the connection lasts: interned once for
// it, not on every window shown.
const Atoms &atomsOf(xcb_connection_t *connection)
{
    static xcb_connection_t *internedFor = nullptr;
    static Atoms atoms;
    if (internedFor != connection) {
        atoms = Atoms(connection);
        internedFor = connection;
    }
    return atoms;
}

// WM_NAME and WM_ICON_NAME for window managers and tools that read only the
// legacy properties. Qt converts the title with the C library's locale, which
// garbles Cyrillic outside a UTF-8 locale; Xlib's UTF-8 conversion gives
// STRING where Latin-1 suffices and COMPOUND_TEXT otherwise, in any locale.
void writeLegacyText(const X11 &x, xcb_window_t window, xcb_atom_t property, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    char *list[] = {utf8.data()};
    XTextProperty converted = {};
    if (Xutf8TextListToTextProperty(x.Xlib, list, 1, XStdICCTextStyle, &converted) < 0)
        return;
    xcb_change_property(x.Connection, XCB_PROP_MODE_REPLACE, window, property, xcb_atom_t(converted.encoding),
                        uint8_t(converted.format), uint32_t(converted.nitems), converted.value);
    XFree(converted.value);
}

void writeLegacyTitles(const X11 &x, xcb_window_t window, const QString &title)
{
    writeLegacyText(x, window, XCB_ATOM_WM_NAME, title);
    writeLegacyText(x, window, XCB_ATOM_WM_ICON_NAME, title);
}

// _NET_WM_STATE_SKIP_TASKBAR on a window not mapped yet. A withdrawn window's
// state is the client's to set (the window manager clears it on withdrawal);
// Qt adds its own states to the property when it maps the window.
void skipTaskbarBeforeMap(const X11 &x, const Atoms &atoms, xcb_window_t window)
{
    const xcb_atom_t skip = atoms[Atoms::SkipTaskbar];
    xcb_change_property(x.Connection, XCB_PROP_MODE_REPLACE, window, atoms[Atoms::WmState], XCB_ATOM_ATOM, 32, 1,
                        &skip);
}

// The same state asked of the window manager for a window it manages (EWMH):
// a window hidden and shown again at once may be taken on before the window
// manager has noticed it was withdrawn, with the state it cleared then.
void skipTaskbarWhileMapped(const X11 &x, const Atoms &atoms, xcb_window_t window)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms[Atoms::WmState];
    message.data.data32[0] = 1; // add
    message.data.data32[1] = atoms[Atoms::SkipTaskbar];
    message.data.data32[3] = 1; // from an application
    xcb_send_event(x.Connection, 0, x.Root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

#endif // QT_CONFIG(xcb)

} // namespace

void PrepareForDesktop(QWidget *window, bool raiseOnceManaged)
{
    if (window->windowIconText().isEmpty())
        window->setWindowIconText(window->windowTitle()); // its name while minimised
#if QT_CONFIG(xcb)
    const X11 x = x11();
    if (!x || !window->isWindow() || !window->windowHandle())
        return;
    const auto id = xcb_window_t(window->winId());
    const Atoms &atoms = atomsOf(x.Connection);
    skipTaskbarBeforeMap(x, atoms, id);
    writeLegacyTitles(x, id, window->windowTitle());
    // Its first exposure comes once the window manager has taken it on.
    WhenExposed(window, [window = QPointer<QWidget>(window), raiseOnceManaged] {
        const X11 x = x11();
        if (!window || !x)
            return;
        skipTaskbarWhileMapped(x, atomsOf(x.Connection), xcb_window_t(window->winId()));
        if (raiseOnceManaged)
            window->raise();
    });
#else
    Q_UNUSED(window);
    Q_UNUSED(raiseOnceManaged);
#endif
}

QList<QWidget *> InStackingOrder(QList<QWidget *> windows)
{
#if QT_CONFIG(xcb)
    const X11 x = x11();
    if (!x)
        return windows;
    const Atoms &atoms = atomsOf(x.Connection);
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x.Connection, 0, x.Root, atoms[Atoms::Stacking], XCB_ATOM_WINDOW, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(x.Connection, cookie, nullptr);
    QList<xcb_window_t> order;
    if (reply && reply->format == 32) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        order = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    // Windows the window manager does not list keep their places, below the others.
    std::stable_sort(windows.begin(), windows.end(), [&order](QWidget *a, QWidget *b) {
        return order.indexOf(xcb_window_t(a->winId())) < order.indexOf(xcb_window_t(b->winId()));
    });
#endif
    return windows;
}

// --- the taskbar entry -----------------------------------------------------

std::unique_ptr<TTaskbarEntry> TTaskbarEntry::Create(const QString &title, std::function<void()> activated,
                                                     std::function<void()> closed)
{
#if QT_CONFIG(xcb)
    const X11 x = x11();
    if (!x)
        return nullptr;
    std::unique_ptr<TTaskbarEntry> entry(new TTaskbarEntry(std::move(activated), std::move(closed)));
    entry->setTitle(title);
    // Undecorated, one pixel, never painted (Qt gives X11 windows no
    // background of their own): should a window manager show it for a moment
    // before it is minimised again, nothing changes on the screen.
    entry->setFlags(Qt::Window | Qt::FramelessWindowHint);
    entry->setGeometry(0, 0, 1, 1);
    entry->create();
    const auto id = xcb_window_t(entry->winId());
    writeLegacyTitles(x, id, title);
    const Atoms &atoms = atomsOf(x.Connection);
    const QByteArray utf8 = title.toUtf8(); // the name of a minimised window, for taskbars that show it
    xcb_change_property(x.Connection, XCB_PROP_MODE_REPLACE, id, atoms[Atoms::IconName], atoms[Atoms::Utf8String], 8,
                        uint32_t(utf8.size()), utf8.constData());
    entry->showMinimized();
    return entry;
#else
    Q_UNUSED(title);
    Q_UNUSED(activated);
    Q_UNUSED(closed);
    return nullptr;
#endif
}

TTaskbarEntry::TTaskbarEntry(std::function<void()> activated, std::function<void()> closed)
    : m_activated(std::move(activated))
    , m_closed(std::move(closed))
{
    // A taskbar activates the entry by restoring and focusing it.
    connect(this, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (state != Qt::WindowMinimized)
            Restored();
    });
    connect(this, &QWindow::activeChanged, this, [this] {
        if (isActive())
            Restored();
    });
}

void TTaskbarEntry::Restored()
{
    m_activated();
    setWindowState(Qt::WindowMinimized);
}

void TTaskbarEntry::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the entry stays until the program has ended
    m_closed();
}
