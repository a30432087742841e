#include "app/frame_native.h"

#include <gdk/gdkx.h>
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

GdkFilterReturn onEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  XEvent* event = static_cast<XEvent*>(native);
  if (event->type != ClientMessage) return GDK_FILTER_CONTINUE;
  if (event->xclient.message_type != HookLibraries::keyMessage()) return GDK_FILTER_CONTINUE;
  // A key the keyboard's guard gave back while the program did not answer is not handled.
  if (!HookLibraries::takeKeyMessage(event->xclient.data.l[2])) return GDK_FILTER_REMOVE;
  static_cast<TsumikiFrame*>(data)->handleKeyMessage(event->xclient.data.l[0],
                                                     event->xclient.data.l[1]);
  return GDK_FILTER_REMOVE;
}

}  // namespace

unsigned long frameWindowId(TsumikiFrame* frame) {
  return gdk_x11_window_get_xid(frameGdkWindow(frame));
}

void installKeyMessageFilter(TsumikiFrame* frame) {
  gdk_window_add_filter(frameGdkWindow(frame), onEvent, frame);
}

void removeKeyMessageFilter(TsumikiFrame* frame) {
  if (GdkWindow* window = gtk_widget_get_window(frame->GetHandle()))
    gdk_window_remove_filter(window, onEvent, frame);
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
