#!/usr/bin/python3
"""What a screen reader finds in one window of the running quiz, through AT-SPI.

    a11y_tree.py PID TITLE

finds the window titled TITLE that the program with that process id shows on
the accessibility bus and prints the window and every object in it, one a
line, fields separated by tabs:

    DEPTH ROLE NAME DESCRIPTION TEXT

DEPTH is 0 for the window itself; TEXT is the object's text (edit boxes,
labels), empty where it has none. Tabs and line breaks inside a field are
printed as spaces. Exits 1 when there is no such window (yet): the caller
polls, since a program joins the bus a moment after it starts.

It needs Debian's python3-pyatspi, so it runs under /usr/bin/python3, and an
accessibility bus (at-spi2-core) on the session bus.
"""

import sys

import pyatspi


def clean(value):
    return " ".join(str(value or "").replace("\t", " ").splitlines())


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def find_window(pid, title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and window.name == title and window.getState().contains(pyatspi.STATE_SHOWING):
                return window
    return None


def dump(accessible, depth, out):
    out.append("\t".join([str(depth), accessible.getRoleName(), clean(accessible.name),
                          clean(accessible.description), clean(text_of(accessible))]))
    for child in accessible:
        if child is not None:
            dump(child, depth + 1, out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    pid, title = int(sys.argv[1]), sys.argv[2]
    try:
        window = find_window(pid, title)
        lines = []
        if window is not None:
            dump(window, 0, lines)
    except Exception as error:  # the tree changed while it was read
        print(f"reading the tree failed: {error}", file=sys.stderr)
        return 1
    if window is None:
        print(f"no window \"{title}\" of process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
