/*
 * Receives client messages of one type in an invisible window and passes their five longs to the
 * handler, which runs on the window's own thread. That thread alone uses `display` between its
 * start and its join.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/x11_testing.h"

namespace Tsumiki::Testing {

MessageWindow::MessageWindow(const std::string& displayName, Atom messageType, Handler handler)
    : type(messageType), handler(std::move(handler)) {
  display = XOpenDisplay(displayName.c_str());
  if (!display) throw std::runtime_error("message window: cannot open display " + displayName);
  win = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // The window exists on the server before anyone can be given its id.
  XSync(display, False);
  if (pipe2(wakeFd, O_CLOEXEC) != 0) throw std::runtime_error("message window: no pipe");
  thread = std::thread([this] { run(); });
}

MessageWindow::~MessageWindow() {
  char stop = 0;
  if (write(wakeFd[1], &stop, 1) != 1) {
  }
  // The byte in the pipe ends the poll; joining must precede closing what the thread uses.
  if (thread.joinable()) thread.join();
  close(wakeFd[0]);
  close(wakeFd[1]);
  XCloseDisplay(display);
}

void MessageWindow::run() {
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd[0], POLLIN, 0}};
  for (;;) {
    // Events already in Xlib's queue do not make the socket readable, so the queue is emptied
    // before each poll.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != type) continue;
      std::array<long, 5> data;
      for (int i = 0; i < 5; ++i) data[i] = event.xclient.data.l[i];
      handler(data);
    }
    poll(fds, 2, -1);
    if (fds[1].revents) break;
  }
}

}  // namespace Tsumiki::Testing
