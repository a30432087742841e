#include "app/orderly_exit.h"

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

std::function<void()>& exitRequest() {
  static std::function<void()> request;
  return request;
}

std::function<void()>& displayLoss() {
  static std::function<void()> handler;
  return handler;
}

gboolean onSignal(gpointer) {
  if (exitRequest()) exitRequest()();
  return G_SOURCE_CONTINUE;
}

std::atomic<bool> lossHandled{false};
std::thread::id lossThread;

int onDisplayLost(Display*) {
  if (lossHandled.exchange(true)) {
    // The same thread again (a call during the clean-up touched X), or a second connection
    // failing on another thread while the first one cleans up: never run it twice.
    if (std::this_thread::get_id() == lossThread) _exit(1);
    for (;;) pause();
  }
  lossThread = std::this_thread::get_id();
  std::fputs("tsumikifude: lost the connection to the X display; saving and ending\n", stderr);
  if (displayLoss()) displayLoss()();
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void installExitSignals(std::function<void()> requestExit) {
  exitRequest() = std::move(requestExit);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, onSignal, nullptr);
}

void installDisplayLossHandler(std::function<void()> saveAndRelease) {
  displayLoss() = std::move(saveAndRelease);
  XSetIOErrorHandler(onDisplayLost);
}
