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

GdkFilterReturn onEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
  XEvent* event = static_cast<XEvent*>(native);
  if (event->type != ClientMessage) return GDK_FILTER_CONTINUE;
  if (event->xclient.message_type != HookLibraries::keyMessage()) return GDK_FILTER_CONTINUE;
  static_cast<TsumikiFrame*>(data)->handleKeyMessage(event->xclient.data.l[0],
                                                     event->xclient.data.l[1]);
  HookLibraries::acknowledgeKeyMessage(event->xclient.data.l[2]);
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
  gtk_window_set_focus_on_map(GTK_WINDOW(frame->GetHandle()), FALSE);
}
