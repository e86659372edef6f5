#!/usr/bin/python3
"""A table of a running program's window as a screen reader reads it (AT-SPI).

    a11y_table.py PID TITLE TABLE          prints the table's rows, cells separated by tabs
    a11y_table.py PID TITLE TABLE --focus  gives the table (or any object so named) the focus

TABLE is the accessible name of the table (with --focus, of the first object so named).
Exits 1 when the window or the object is not there (yet): the caller polls.
Runs under Debian's /usr/bin/python3 (python3-pyatspi), as a11y_tree.py does.
"""

import sys

import pyatspi

from a11y_tree import clean, find_window


def find(accessible, name, tables_only):
    if accessible.name == name and (not tables_only or accessible.getRole() == pyatspi.ROLE_TABLE):
        return accessible
    for child in accessible:
        if child is not None:
            found = find(child, name, tables_only)
            if found is not None:
                return found
    return None


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    pid, title, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    focus = len(sys.argv) == 5 and sys.argv[4] == "--focus"
    try:
        window = find_window(pid, title)
        target = find(window, name, not focus) if window is not None else None
        if target is None:
            print(f"no object \"{name}\" in \"{title}\" of process {pid}", file=sys.stderr)
            return 1
        if focus:
            return 0 if target.queryComponent().grabFocus() else 1
        table = target.queryTable()
        for row in range(table.nRows):
            print("\t".join(clean(table.getAccessibleAt(row, column).name) for column in range(table.nColumns)))
    except Exception as error:  # the tree changed while it was read
        print(f"reading the table failed: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
