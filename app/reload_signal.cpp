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

}  // namespace

void installReloadSignal(std::function<void()> reload) {
  reloadRequest() = std::move(reload);
  static const guint source = g_unix_signal_add(SIGUSR1, onReloadSignal, nullptr);
  (void)source;
}
