/* tsumiki-regist-word HEADWORD: the word registration window of the fcitx5 front end. Two
 * fields, "Before Change" (the reading) and "After Change" (the word), both showing HEADWORD
 * (UTF-8) at first, and an OK button. OK (or Return in a field) writes "READING\tWORD\n" to
 * standard output, where the addon that opened the window takes it into the engine's learning
 * dictionary, and closes the window; closing it otherwise writes nothing. A text that
 * Shift_JIS cannot store is refused with a message, and the window stays open. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static GtkWidget* before_field;
static GtkWidget* after_field;
static GtkWidget* window;

static gboolean storable(const char* text) {
  GError* error = NULL;
  gchar* converted = g_convert(text, -1, "CP932", "UTF-8", NULL, NULL, &error);
  const gboolean ok = converted != NULL;
  g_free(converted);
  if (error) g_error_free(error);
  /* Tabs and line ends would break the line the addon reads. */
  return ok && strchr(text, '\t') == NULL && strchr(text, '\n') == NULL;
}

static void on_ok(GtkWidget* widget, gpointer data) {
  (void)widget;
  (void)data;
  const char* reading = gtk_entry_get_text(GTK_ENTRY(before_field));
  const char* word = gtk_entry_get_text(GTK_ENTRY(after_field));
  if (!storable(reading) || !storable(word)) {
    GtkWidget* box = gtk_message_dialog_new(
        GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
        "The text holds a character that Shift_JIS cannot store.");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return;
  }
  printf("%s\t%s\n", reading, word);
  fflush(stdout);
  gtk_widget_destroy(window);
}

/* Opened on a key, the window is where the person types next: it takes the focus once shown
 * (no window manager would give it one on a bare X server). */
static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)event;
  (void)data;
  gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
  return FALSE;
}

/* The addon closes its end of the pipe when it is unloaded, and the kernel does when fcitx5
 * dies: the window does not outlive the fcitx5 that opened it. */
static gboolean on_addon_gone(GIOChannel* channel, GIOCondition condition, gpointer data) {
  (void)channel;
  (void)condition;
  (void)data;
  gtk_main_quit();
  return FALSE;
}

static GtkWidget* labelled(GtkWidget* column, const char* label, const char* text) {
  GtkWidget* caption = gtk_label_new(label);
  gtk_widget_set_halign(caption, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(column), caption, FALSE, FALSE, 0);
  GtkWidget* field = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(field), text);
  gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
  gtk_box_pack_start(GTK_BOX(column), field, FALSE, FALSE, 0);
  return field;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* headword = argc > 1 ? argv[1] : "";
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Regist Word");
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 180);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(column), 10);
  gtk_container_add(GTK_CONTAINER(window), column);
  before_field = labelled(column, "Before Change", headword);
  after_field = labelled(column, "After Change", headword);
  GtkWidget* ok = gtk_button_new_with_label("   OK   ");
  gtk_widget_set_halign(ok, GTK_ALIGN_END);
  gtk_widget_set_can_default(ok, TRUE);
  gtk_box_pack_start(GTK_BOX(column), ok, FALSE, FALSE, 0);
  g_signal_connect(ok, "clicked", G_CALLBACK(on_ok), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GIOChannel* output = g_io_channel_unix_new(1);
  g_io_add_watch(output, G_IO_ERR | G_IO_HUP, on_addon_gone, NULL);
  g_io_channel_unref(output);
  gtk_widget_show_all(window);
  gtk_widget_grab_default(ok);
  /* The word is what is usually changed: the cursor starts there, all of it selected. */
  gtk_widget_grab_focus(after_field);
  gtk_main();
  return 0;
}
