#!/usr/bin/python3
"""A GTK3 window with one text entry that reports its text and preedit (field_protocol.py).
The input method path is chosen by the environment (field.sh)."""
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

from field_protocol import emit  # noqa: E402


def window_id(gdk_window):
    if os.environ.get("GDK_BACKEND") != "x11":
        return "0"
    gi.require_version("GdkX11", "3.0")
    from gi.repository import GdkX11  # noqa: F401

    return "0x%x" % gdk_window.get_xid()


def on_map(window, _event):
    # Without a window manager nobody gives the window the focus: it takes it itself.
    gdk_window = window.get_window()
    gdk_window.focus(Gdk.CURRENT_TIME)
    emit("ready", window_id(gdk_window))
    return False


def on_command(_source, condition, entry):
    line = sys.stdin.readline() if condition & GLib.IO_IN else ""
    command = line.strip()
    if command == "clear":
        entry.set_text("")
    elif command == "quit" or not line:
        Gtk.main_quit()
        return False
    return True


def main():
    window = Gtk.Window(title="test field")
    window.set_default_size(300, 40)
    entry = Gtk.Entry()
    window.add(entry)
    entry.connect("changed", lambda e: emit("text", e.get_text()))
    entry.connect("preedit-changed", lambda _e, text: emit("preedit", text))
    entry.connect("focus-in-event", lambda *_: emit("focus") or False)
    window.connect("map-event", on_map)
    window.connect("destroy", Gtk.main_quit)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_command, entry)
    window.show_all()
    entry.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
