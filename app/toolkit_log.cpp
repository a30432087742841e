#include "app/toolkit_log.h"

#ifdef __WXGTK__
#include <glib.h>
#endif
#include <wx/log.h>

#include <cstdlib>
#include <cstring>

namespace {

class DiscardLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

#ifdef __WXGTK__
GLogWriterOutput discardStructured(GLogLevelFlags, const GLogField*, gsize, gpointer) {
  return G_LOG_WRITER_HANDLED;
}

void discardMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
#endif

}  // namespace

bool toolkitDiagnosticsWanted() {
  const char* value = std::getenv("TSUMIKI_VERBOSE");
  return value && std::strcmp(value, "1") == 0;
}

void routeGlibLog(bool verbose) {
#ifdef __WXGTK__
  if (verbose) return;
  g_log_set_writer_func(discardStructured, nullptr, nullptr);
  g_log_set_default_handler(discardMessage, nullptr);
#else
  (void)verbose;  // no GLib beneath wxMSW
#endif
}

void routeWxLog(bool verbose) {
  wxLog* target = verbose ? static_cast<wxLog*>(new wxLogStderr) : new DiscardLog;
  delete wxLog::SetActiveTarget(target);
  if (verbose) wxLog::SetVerbose(true);
}
