#!/usr/bin/python3
"""An xterm (X11, XIM) as a receiving field: a program inside it reads the terminal in cbreak
mode and hands every byte over a FIFO; this process reports the text (field_protocol.py).
"clear" forgets the text so far. No preedit: xterm draws it itself."""
import os
import subprocess
import sys
import tempfile
import threading

from field_protocol import emit

READER = r"""
import os, sys, termios, tty
fifo = open(sys.argv[1], "w")
fifo.write("window %s\n" % os.environ.get("WINDOWID", "0"))
fifo.flush()
tty.setcbreak(0)
attributes = termios.tcgetattr(0)
attributes[3] &= ~termios.ECHO
termios.tcsetattr(0, termios.TCSANOW, attributes)
while True:
    data = os.read(0, 4096)
    if not data:
        break
    fifo.write(data.hex() + "\n")
    fifo.flush()
"""


def main():
    # In the desktop's runtime folder, which goes with the desktop.
    folder = tempfile.mkdtemp(prefix="xterm-field-", dir=os.environ.get("XDG_RUNTIME_DIR"))
    fifo = os.path.join(folder, "bytes")
    os.mkfifo(fifo)
    xterm = subprocess.Popen(
        ["xterm", "-geometry", "60x5", "-e", "/usr/bin/python3", "-c", READER, fifo])
    lock = threading.Lock()
    state = {"bytes": b""}

    def commands():
        for line in sys.stdin:
            if line.strip() == "clear":
                with lock:
                    state["bytes"] = b""
                    emit("text", "")
            elif line.strip() == "quit":
                break
        xterm.terminate()

    threading.Thread(target=commands, daemon=True).start()
    with open(fifo) as reports:
        first = reports.readline().split()
        if len(first) != 2 or first[0] != "window":
            sys.exit("xterm field: the reader in xterm did not start")
        emit("ready", "0x%x" % int(first[1]))
        emit("focus")
        for line in reports:
            with lock:
                state["bytes"] += bytes.fromhex(line.strip())
                emit("text", state["bytes"].decode("utf-8", "replace"))
    xterm.wait()
    os.unlink(fifo)
    os.rmdir(folder)


if __name__ == "__main__":
    main()
