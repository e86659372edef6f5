// The desktop's message bus, found and never started. With no session bus
// libdbus starts one of its own on first use ("autolaunch": dbus-launch and a
// dbus-daemon that outlive the program for as long as the X session lasts).
// The program finds the bus a desktop session offers and otherwise goes
// without: screen readers still reach it through the accessibility bus that
// the X display announces.
#pragma once

// Call once the QApplication exists and before anything uses D-Bus (the
// accessibility bridge starts with the first widget). Sets the addresses in
// the process's environment where it finds them, and where there is no
// session bus, one that can only fail, so that libdbus starts nothing.
void FindSessionBusWithoutStartingOne();
