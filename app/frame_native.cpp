#include "app/frame_native.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "app/hook_libraries.h"
#include "app/tsumiki_frame.h"

namespace {

GdkWindow* frameGdkWindow(TsumikiFrame* frame) {
  GtkWidget* widget = frame->GetHandle();
  gtk_widget_realize(widget);
  return gtk_widget_get_window(widget);
}

// The window manager drops the state of a window it no longer maps, and GTK follows it: each
// time the window is mapped again it asks anew (a request to the window manager by then).
gboolean onMapped(GtkWidget* widget, GdkEvent*, gpointer) {
  gtk_window_set_keep_above(GTK_WINDOW(widget), TRUE);
  return FALSE;
}

void keyMessage(TsumikiFrame* frame, const long message[3]) {
  // A key the keyboard's guard gave back while the program did not answer is not handled.
  if (HookLibraries::takeKeyMessage(message[2])) frame->handleKeyMessage(message[0], message[1]);
}

GdkFilterReturn onEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  XEvent* event = static_cast<XEvent*>(native);
  if (event->type != ClientMessage) return GDK_FILTER_CONTINUE;
  if (event->xclient.message_type != HookLibraries::keyMessage()) return GDK_FILTER_CONTINUE;
  const long message[3] = {event->xclient.data.l[0], event->xclient.data.l[1],
                           event->xclient.data.l[2]};
  keyMessage(static_cast<TsumikiFrame*>(data), message);
  return GDK_FILTER_REMOVE;
}

// The key channel's messages, in the order written, on the GUI thread.
gboolean onKeyChannel(gint, GIOCondition, gpointer data) {
  long message[3];
  while (HookLibraries::readKeyMessage(message))
    keyMessage(static_cast<TsumikiFrame*>(data), message);
  return G_SOURCE_CONTINUE;
}

// The key channel's source and the frame it serves (one frame takes keys at a time).
GSource* keyChannelSource = nullptr;
TsumikiFrame* keyChannelFrame = nullptr;

}  // namespace

unsigned long frameWindowId(TsumikiFrame* frame) {
  return gdk_x11_window_get_xid(frameGdkWindow(frame));
}

void installKeyMessageFilter(TsumikiFrame* frame) {
  gdk_window_add_filter(frameGdkWindow(frame), onEvent, frame);
  const int channel = HookLibraries::openKeyChannel();
  if (channel < 0 || keyChannelSource) return;
  keyChannelSource = g_unix_fd_source_new(channel, G_IO_IN);
  g_source_set_callback(keyChannelSource, G_SOURCE_FUNC(onKeyChannel), frame, nullptr);
  // As X events are: a key that comes while a nested loop runs (a dialog's) is handled then.
  g_source_set_can_recurse(keyChannelSource, TRUE);
  g_source_attach(keyChannelSource, nullptr);
  keyChannelFrame = frame;
}

void removeKeyMessageFilter(TsumikiFrame* frame) {
  if (GdkWindow* window = gtk_widget_get_window(frame->GetHandle()))
    gdk_window_remove_filter(window, onEvent, frame);
  if (keyChannelSource && keyChannelFrame == frame) {
    g_source_destroy(keyChannelSource);
    g_source_unref(keyChannelSource);
    keyChannelSource = nullptr;
    keyChannelFrame = nullptr;
  }
}

void keepFocusWhenShown(TsumikiFrame* frame) {
  GtkWindow* window = GTK_WINDOW(frame->GetHandle());
  // A caption with a close box, nothing to minimise, maximise or resize with: the window
  // manager reads these (Motif hints) when the window is mapped.
  GdkWindow* native = frameGdkWindow(frame);
  gdk_window_set_decorations(native,
                             GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
  gdk_window_set_functions(native, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));

  gtk_window_set_focus_on_map(window, FALSE);
  // WM_HINTS input False: a click (or the window manager's focus-follows-new-window) never
  // gives it the focus, so keys keep going to the application the user types into.
  gtk_window_set_accept_focus(window, FALSE);
  g_signal_connect(GTK_WIDGET(window), "map-event", G_CALLBACK(onMapped), nullptr);
}

void moveWindowNow(wxWindow* window, const wxPoint& place) {
  // Straight to GTK: wxWidgets skips a move to where it believes the window already is.
  gtk_window_move(GTK_WINDOW(window->GetHandle()), place.x, place.y);
}

wxSize outerClientSize(TsumikiFrame* frame) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  if (!window) return wxSize(0, 0);
  return wxSize(gdk_window_get_width(window), gdk_window_get_height(window));
}
