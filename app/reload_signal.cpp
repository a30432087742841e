#include "app/reload_signal.h"

#include <glib-unix.h>
#include <signal.h>

namespace {

std::function<void()>& reloadRequest() {
  static std::function<void()> request;
  return request;
}

gboolean onReloadSignal(gpointer) {
  if (reloadRequest()) reloadRequest()();
  return G_SOURCE_CONTINUE;
}

void dropSignal(int) {}

}  // namespace

void dropReloadSignal() {
  // A handler, not SIG_IGN: programs started meanwhile (Keywarden's guard) must not inherit
  // an ignored signal. SA_RESTART: a read of the configuration goes on.
  struct sigaction action {};
  action.sa_handler = dropSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
}

void installReloadSignal(std::function<void()> reload) {
  reloadRequest() = std::move(reload);
  static const guint source = g_unix_signal_add(SIGUSR1, onReloadSignal, nullptr);
  (void)source;
}
