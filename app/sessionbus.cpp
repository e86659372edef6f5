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

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A text property of a window, empty where it is missing.
QByteArray textProperty(xcb_connection_t *connection, xcb_window_t window, const QByteArray &name)
{
    const xcb_atom_t property = atom(connection, name);
    if (property == XCB_ATOM_NONE)
        return {};
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, property, XCB_ATOM_STRING, 0, 1024), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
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

// The bus that an earlier autolaunch on this X display left for this user:
// dbus-launch owns a selection named after the user and the machine, and
// writes the bus's address on the owning window.
QByteArray autolaunchedBus(xcb_connection_t *connection)
{
    const passwd *user = getpwuid(getuid());
    const QByteArray machine = machineId();
    if (!user || machine.isEmpty())
        return {};
    const xcb_atom_t selection =
        atom(connection, "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + '_' + machine);
    if (selection == XCB_ATOM_NONE)
        return {}; // nobody ever made the name, so nobody owns it
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return {};
    return textProperty(connection, owner->owner, "_DBUS_SESSION_BUS_ADDRESS");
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

void FindSessionBusWithoutStartingOne()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || userBusExists())
        return; // libdbus finds this bus by itself

    xcb_connection_t *connection = nullptr;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        connection = x11->connection();
    if (connection) {
        if (const QByteArray address = autolaunchedBus(connection); !address.isEmpty()) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            return;
        }
        // No session bus: Qt's accessibility bridge would look for the
        // accessibility bus through it. The display announces that bus too.
        if (qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS")) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            if (const QByteArray address = textProperty(connection, root, "AT_SPI_BUS"); !address.isEmpty())
                qputenv("AT_SPI_BUS_ADDRESS", address);
        }
    }
    // The user's bus where it would be: connecting fails at once while it is
    // not there, and libdbus does not autolaunch for an address it was given.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + addressValue(userBusPath()));
}
