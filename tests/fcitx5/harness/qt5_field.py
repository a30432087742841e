#!/usr/bin/python3
"""A Qt5 window with one line edit that reports its text and preedit (field_protocol.py).
The input method path is chosen by the environment (field.sh)."""
import os
import sys

from PyQt5.QtCore import QSocketNotifier, QTimer
from PyQt5.QtWidgets import QApplication, QLineEdit

from field_protocol import emit


class Field(QLineEdit):
    def __init__(self):
        super().__init__()
        self.preedit = ""
        self.textChanged.connect(lambda text: emit("text", text))

    # QLineEdit keeps its composition to itself: read it off the input method's events.
    def inputMethodEvent(self, event):
        super().inputMethodEvent(event)
        if event.preeditString() != self.preedit:
            self.preedit = event.preeditString()
            emit("preedit", self.preedit)

    def focusInEvent(self, event):
        super().focusInEvent(event)
        emit("focus")


def main():
    app = QApplication(sys.argv)
    field = Field()
    field.setWindowTitle("test field")
    field.resize(300, 40)

    def on_command():
        line = sys.stdin.readline()
        if line.strip() == "clear":
            field.clear()
        elif line.strip() == "quit" or not line:
            app.quit()

    notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Read)
    notifier.activated.connect(on_command)
    field.show()
    # Without a window manager nobody gives the window the focus: it takes it itself.
    field.activateWindow()
    field.setFocus()
    x11 = os.environ.get("QT_QPA_PLATFORM") == "xcb"
    QTimer.singleShot(0, lambda: emit("ready", "0x%x" % int(field.winId()) if x11 else "0"))
    sys.exit(app.exec_())


if __name__ == "__main__":
    main()
