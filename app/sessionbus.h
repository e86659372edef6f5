// The desktop's message bus, found and never started. With no session bus
// libdbus starts one of its own on first use ("autolaunch": dbus-launch and a
// dbus-daemon that outlive the program for as long as the X session lasts).
// The program finds the bus a desktop session offers and otherwise goes
// without: screen readers still reach it through the accessibility bus that
// the X display announces.
#pragma once

#include <memory>

// Started once the QApplication exists: it asks the X display what it needs
// at once and goes on without waiting for the answers. Finish() (at the
// latest before anything uses D-Bus: the accessibility bridge starts with
// the first widget) reads them and sets the addresses in the process's
// environment where it finds them, and where there is no session bus, one
// that can only fail, so that libdbus starts nothing.
class TSessionBusLookup {
public:
    TSessionBusLookup();
    ~TSessionBusLookup();
    TSessionBusLookup(const TSessionBusLookup &) = delete;
    TSessionBusLookup &operator=(const TSessionBusLookup &) = delete;

    // Once; later calls do nothing.
    void Finish();

private:
    struct TAsked;
    std::unique_ptr<TAsked> m_asked; // null: nothing to finish
};
