/* A GTK3 window with one text field that logs, one line each on standard output:
 * "ready WINDOW" (the X id of its top-level window), "focus", "preedit TEXT" whenever the input
 * method's composition changes, and "commit TEXT" for text inserted into the field. The IME tests
 * drive it from outside. */
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>

static void emit(const char* kind, const char* text) {
  printf("%s%s%s\n", kind, text ? " " : "", text ? text : "");
  fflush(stdout);
}

static void on_preedit(GtkEntry* entry, gchar* preedit, gpointer data) {
  (void)entry;
  (void)data;
  emit("preedit", preedit);
}

static void on_insert(GtkEditable* editable, gchar* text, gint length, gint* position,
                      gpointer data) {
  (void)editable;
  (void)position;
  (void)data;
  gchar* copy = g_strndup(text, length < 0 ? (gsize)-1 : (gsize)length);
  emit("commit", copy);
  g_free(copy);
}

static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)widget;
  (void)event;
  (void)data;
  emit("focus", NULL);
  return FALSE;
}

/* Without a window manager nobody gives the window the focus: take it once it is mapped. */
static gboolean on_map(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)event;
  (void)data;
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  gdk_window_focus(gdkWindow, GDK_CURRENT_TIME);
  char id[32];
  snprintf(id, sizeof id, "0x%lx", (unsigned long)gdk_x11_window_get_xid(gdkWindow));
  emit("ready", id);
  return FALSE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "text field");
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 40);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  g_signal_connect(entry, "preedit-changed", G_CALLBACK(on_preedit), NULL);
  g_signal_connect(entry, "insert-text", G_CALLBACK(on_insert), NULL);
  g_signal_connect(entry, "focus-in-event", G_CALLBACK(on_focus_in), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  gtk_main();
  return 0;
}
