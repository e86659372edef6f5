#include "app/sessionbus.h"

#include <QFile>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// A text property of a window asked for earlier, empty where it is missing.
QByteArray textProperty(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

xcb_atom_t atomOf(xcb_connection_t *connection, xcb_intern_atom_cookie_t cookie)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_intern_atom_cookie_t askAtom(xcb_connection_t *connection, const QByteArray &name)
{
    // Only if it exists: a name nobody ever made is not made here.
    return xcb_intern_atom(connection, true, static_cast<uint16_t>(name.size()), name.constData());
}

// The machine id that names the buses autolaunched on this machine.
QByteArray machineId()
{
    for (const char *path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readLine().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

// The name of the selection that dbus-launch owns for this user and machine
// on the display where it autolaunched a bus; it writes the bus's address on
// the owning window. Empty where it cannot be named.
QByteArray autolaunchSelection()
{
    const passwd *user = getpwuid(getuid());
    const QByteArray machine = machineId();
    if (!user || machine.isEmpty())
        return {};
    return "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + '_' + machine;
}

// libdbus's own default: the user's bus socket in the runtime folder.
QByteArray userBusPath()
{
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = "/run/user/" + QByteArray::number(getuid());
    return folder + "/bus";
}

// A value in a D-Bus address: bytes other than these are written %XX.
QByteArray addressValue(const QByteArray &value)
{
    return value.toPercentEncoding("/.\\*", "~");
}

bool userBusExists()
{
    struct stat status {};
    return stat(userBusPath().constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == getuid();
}

} // namespace

// The questions put to the X display, in one go: the names the answers need.
struct TSessionBusLookup::TAsked {
    xcb_connection_t *Connection = nullptr;
    bool Selection = false; // the autolaunch selection's name was asked for
    xcb_intern_atom_cookie_t SelectionAtom{};
    bool AccessibilityBus = false; // the display's accessibility bus was asked for
    xcb_intern_atom_cookie_t AccessibilityAtom{};
};

TSessionBusLookup::TSessionBusLookup()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || userBusExists())
        return; // libdbus finds this bus by itself
    m_asked = std::make_unique<TAsked>();
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        m_asked->Connection = x11->connection();
    if (!m_asked->Connection)
        return;
    if (const QByteArray selection = autolaunchSelection(); !selection.isEmpty()) {
        m_asked->Selection = true;
        m_asked->SelectionAtom = askAtom(m_asked->Connection, selection);
    }
    // With no session bus, Qt's accessibility bridge would look for the
    // accessibility bus through it. The display announces that bus too.
    if (qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS")) {
        m_asked->AccessibilityBus = true;
        m_asked->AccessibilityAtom = askAtom(m_asked->Connection, "AT_SPI_BUS");
    }
    xcb_flush(m_asked->Connection);
}

TSessionBusLookup::~TSessionBusLookup()
{
    Finish();
}

void TSessionBusLookup::Finish()
{
    const std::unique_ptr<TAsked> asked = std::move(m_asked);
    if (!asked)
        return;
    if (xcb_connection_t *connection = asked->Connection) {
        const xcb_atom_t selection =
            asked->Selection ? atomOf(connection, asked->SelectionAtom) : xcb_atom_t(XCB_ATOM_NONE);
        const xcb_atom_t accessibility =
            asked->AccessibilityBus ? atomOf(connection, asked->AccessibilityAtom) : xcb_atom_t(XCB_ATOM_NONE);
        // The property is asked for beside the selection's owner, which is
        // almost always nobody (a name nobody made has no owner either).
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_cookie_t accessibilityBus{};
        if (accessibility != XCB_ATOM_NONE)
            accessibilityBus = xcb_get_property(connection, false, root, accessibility, XCB_ATOM_STRING, 0, 1024);
        if (selection != XCB_ATOM_NONE) {
            const xcb_intern_atom_cookie_t addressAtom = askAtom(connection, "_DBUS_SESSION_BUS_ADDRESS");
            const XcbReply<xcb_get_selection_owner_reply_t> owner(
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
            const xcb_atom_t address = atomOf(connection, addressAtom);
            if (owner && owner->owner != XCB_WINDOW_NONE && address != XCB_ATOM_NONE) {
                const QByteArray bus = textProperty(
                    connection, xcb_get_property(connection, false, owner->owner, address, XCB_ATOM_STRING, 0, 1024));
                if (!bus.isEmpty()) {
                    if (accessibility != XCB_ATOM_NONE)
                        xcb_discard_reply(connection, accessibilityBus.sequence);
                    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
                    return;
                }
            }
        }
        if (accessibility != XCB_ATOM_NONE) {
            if (const QByteArray bus = textProperty(connection, accessibilityBus); !bus.isEmpty())
                qputenv("AT_SPI_BUS_ADDRESS", bus);
        }
    }
    // The user's bus where it would be: connecting fails at once while it is
    // not there, and libdbus does not autolaunch for an address it was given.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + addressValue(userBusPath()));
}
