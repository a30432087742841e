"""What the receiving fields print, one line each on standard output:

  ready NS WINDOW     the field is shown (WINDOW: its X window id, 0 on Wayland)
  focus NS            the text entry got the keyboard focus
  text NS TEXT        the whole text of the entry, after every change
  preedit NS TEXT     the composition the input method shows, after every change

NS is CLOCK_MONOTONIC in nanoseconds when the field saw it; TEXT has backslash and newline
written as \\\\ and \\n. Commands, one a line on standard input: "clear" (empties the text),
"quit".
"""
import sys
import time


def emit(kind, value=""):
    value = str(value).replace("\\", "\\\\").replace("\n", "\\n")
    sys.stdout.write("%s %d %s\n" % (kind, time.monotonic_ns(), value))
    sys.stdout.flush()
