#include "shell/gui/results_console.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "shell/console_functions.h"
#include "shell/dialog_model.h"
#include "shell/gui/config_reactions.h"
#include "shell/gui/form_window.h"
#include "ui/dialog_run.h"
#include "ui/event_loop.h"
#include "ui/gtk_host.h"
#include "ui/message_box.h"

namespace lexmere::gui {

namespace {

struct Console {
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  GtkWidget* rich = nullptr;  // the text layer's rich field, when installed
  GtkWidget* scroller = nullptr;
  GtkTextBuffer* buffer = nullptr;
  long handle = 0;  // 0 while hidden
  bool scrollPending = false;
  // The window grows to show what is printed (a report's widest line, its
  // lines up to a part of the screen) until the user gives it a size.
  bool fitting = true;
  int askedWidth = 0, askedHeight = 0;  // the size the program gave it
  int textWidth = 0, textHeight = 0;    // of what was printed
};
Console g_console;
long g_nextHandle = 1;
ConsoleRect g_rect;
int g_grownWidth = 0, g_grownHeight = 0;  // the last size the program grew a console to

void remember(GtkWidget* w) {
  if (!gtk_widget_get_visible(w)) return;
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(w), &x, &y);
  gtk_window_get_size(GTK_WINDOW(w), &width, &height);
  g_rect = ConsoleRect{x, y, x + width, y + height};
}

void hide() {
  if (!g_console.window) return;
  remember(g_console.window);
  gtk_widget_hide(g_console.window);
  g_console.handle = 0;
}

// The window's widgets: a read-only text filling the client area.
GtkWidget* makeTextWindow(const std::string& title, GtkTextBuffer** buffer, GtkWidget** view) {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w), ui::displayText(title).c_str());
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  *view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(*view), FALSE);
  // Lines are not wrapped, as in a terminal: wrapping would lay out every
  // line of a long report again.
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(*view), GTK_WRAP_NONE);
  *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(*view));
  gtk_container_add(GTK_CONTAINER(scroll), *view);
  gtk_container_add(GTK_CONTAINER(w), scroll);
  return w;
}

// With the text layer, the console shows marked-up text in a rich field.
GtkWidget* makeRichWindow(const std::string& title, GtkWidget** field) {
  shell::DialogItem item;
  item.type = shell::DI_MARKUP;
  *field = richFieldFactory().create(item);
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w), ui::displayText(title).c_str());
  gtk_container_add(GTK_CONTAINER(w), *field);
  return w;
}

}  // namespace

void consoleOpen(const std::string& title) {
  // A hidden console gives way to a new one.
  consoleDestroy();
  if (richFieldFactory().create && richFieldFactory().append)
    g_console.window = makeRichWindow(title, &g_console.rich);
  else
    g_console.window = makeTextWindow(title, &g_console.buffer, &g_console.view);
  if (GtkWindow* owner = ui::activeToplevel()) gtk_window_set_transient_for(GTK_WINDOW(g_console.window), owner);
  if (g_rect.right != 0) {
    gtk_window_move(GTK_WINDOW(g_console.window), g_rect.left, g_rect.top);
    gtk_window_set_default_size(GTK_WINDOW(g_console.window), std::max(1, g_rect.right - g_rect.left),
                                std::max(1, g_rect.bottom - g_rect.top));
  }
  g_signal_connect(g_console.window, "configure-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent* e, gpointer) -> gboolean {
                     remember(w);
                     // A size the program did not ask for is the user's.
                     if (e->configure.width != g_console.askedWidth || e->configure.height != g_console.askedHeight)
                       g_console.fitting = false;
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(g_console.window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer) -> gboolean {
                     if (e->keyval == GDK_KEY_Escape) {
                       hide();
                       return TRUE;
                     }
                     if (e->keyval == GDK_KEY_F9 && (e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) ==
                                                        GDK_MOD1_MASK) {
                       setFormsTextMode(!formsTextMode());
                       // The field shows its text converted at once.
                       if (g_console.rich) richFieldFactory().setTextMode(g_console.rich, formsTextMode());
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   nullptr);
  // The close box hides it as Esc does.
  g_signal_connect(g_console.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     hide();
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(g_console.window, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (g_console.window == w) g_console = Console{};
                   }),
                   nullptr);
  gtk_widget_show_all(g_console.window);
  gtk_window_get_size(GTK_WINDOW(g_console.window), &g_console.askedWidth, &g_console.askedHeight);
  // A console at the first rectangle, or at one the program grew to,
  // fits its text; one at a size the user gave keeps it.
  const int w = g_rect.right - g_rect.left, h = g_rect.bottom - g_rect.top;
  const ConsoleRect first;
  g_console.fitting = (w == first.right - first.left && h == first.bottom - first.top) ||
                      (w == g_grownWidth && h == g_grownHeight);
  g_console.handle = g_nextHandle++;
}

namespace {

void appendPlain(const std::string& text);

// Widens and heightens the console, while it keeps the size the program
// gave it, to show the printed text: at most three quarters of the
// screen's width and two thirds of its height.
void growToText(const std::string& text) {
  GtkWidget* field = g_console.rich ? g_console.rich : g_console.view;
  if (!field || !g_console.fitting) return;
  PangoLayout* layout = gtk_widget_create_pango_layout(field, ui::displayText(text).c_str());
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  g_console.textWidth = std::max(g_console.textWidth, width);
  g_console.textHeight += height;
  GdkRectangle screen{0, 0, 1024, 768};
  if (GdkWindow* gw = gtk_widget_get_window(g_console.window))
    if (GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw))
      gdk_monitor_get_workarea(m, &screen);
  constexpr int kMargin = 48;  // the scroll bar and the field's border
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(g_console.window), &w, &h);
  const int wantW = std::max(w, std::min(g_console.textWidth + kMargin, screen.width * 3 / 4));
  const int wantH = std::max(h, std::min(g_console.textHeight + kMargin, screen.height * 2 / 3));
  if (wantW == w && wantH == h) return;
  g_console.askedWidth = g_grownWidth = wantW;
  g_console.askedHeight = g_grownHeight = wantH;
  gtk_window_resize(GTK_WINDOW(g_console.window), wantW, wantH);
}

// The end of the rich field is brought into view once the field is laid
// out: a print may have converted the whole field into another text mode,
// which lays it out again from its top, and a console just opened has no
// size yet. One scroll serves all the prints made before it.
void scrollToEndWhenLaidOut() {
  if (g_console.scrollPending) return;
  g_console.scrollPending = true;
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        g_console.scrollPending = false;
        GtkWidget* view = g_console.rich ? gtk_bin_get_child(GTK_BIN(g_console.rich)) : nullptr;
        if (view && GTK_IS_TEXT_VIEW(view)) {
          GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
          gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(b), 0, TRUE, 0, 1);
        }
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

}  // namespace

void consolePrint(const std::string& text) {
  if (!g_console.window || g_console.handle == 0) consoleOpen("Results");
  if (g_console.rich) {
    richFieldFactory().setTextMode(g_console.rich, shell::console_text_mode());
    richFieldFactory().append(g_console.rich, text);
    scrollToEndWhenLaidOut();
  } else {
    appendPlain(text);
  }
  growToText(text);
  // The output shows while the computation goes on: pending events are
  // handled, at most every 50 ms (a redraw per line of a long report would
  // cost more than the report). The console may go away meanwhile
  // (g_console is cleared then).
  static gint64 lastDispatch = 0;
  gint64 now = g_get_monotonic_time();
  if (now - lastDispatch >= 50000) {
    lastDispatch = now;
    ui::dispatchPending();
  }
}

namespace {

void appendPlain(const std::string& text) {
  std::string shown = ui::displayText(text);
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(g_console.buffer, &end);
  gtk_text_buffer_insert(g_console.buffer, &end, shown.data(), int(shown.size()));
  gtk_text_buffer_get_end_iter(g_console.buffer, &end);
  gtk_text_buffer_place_cursor(g_console.buffer, &end);
  // Scrolled to the end once per frame drawn, not once per print: a long
  // report would otherwise lay out the text again for every line.
  if (!g_console.scrollPending) {
    g_console.scrollPending = true;
    gtk_widget_add_tick_callback(g_console.view, [](GtkWidget* view, GdkFrameClock*, gpointer) -> gboolean {
      g_console.scrollPending = false;
      gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(g_console.buffer));
      return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
  }
  g_object_set_data(G_OBJECT(g_console.view), "text_mode", GINT_TO_POINTER(shell::console_text_mode() ? 1 : 0));
}

}  // namespace

void consoleDestroy() {
  if (g_console.window) {
    remember(g_console.window);
    gtk_widget_destroy(g_console.window);
  }
  g_console = Console{};
}

long consoleHandle() { return g_console.window ? g_console.handle : 0; }

GtkWidget* consoleWindow() { return g_console.window; }

std::string bufferText(GtkTextBuffer* buffer) {
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buffer, &a, &b);
  gchar* t = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
  std::string s = t;
  g_free(t);
  return s;
}

std::string consoleText() {
  if (g_console.rich) return richFieldFactory().read(g_console.rich);
  return g_console.buffer ? bufferText(g_console.buffer) : std::string();
}

ConsoleRect& consoleRememberedRect() { return g_rect; }

void richTextBox(const std::string& text, const std::string& title) {
  GtkWidget* d = gtk_dialog_new_with_buttons(ui::displayText(title).c_str(), nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                             GTK_RESPONSE_CANCEL, nullptr);
  GtkTextBuffer* buffer = nullptr;
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  gtk_text_buffer_set_text(buffer, ui::displayText(text).c_str(), -1);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), scroll, TRUE, TRUE, 0);
  gtk_window_set_default_size(GTK_WINDOW(d), g_rect.right - g_rect.left, g_rect.bottom - g_rect.top);
  gtk_widget_show_all(d);
  ui::runDialog(GTK_DIALOG(d));
  gtk_widget_destroy(d);
}

void installHostWindows() {
  ui::HostWindows& h = ui::hostWindows();
  h.runForm = [](xb::FormDriver& form, bool modeless) {
    auto* d = dynamic_cast<shell::Dialog*>(&form);
    return d ? runFormWindow(*d, modeless) : xb::kFormFailed;
  };
  h.consoleOpen = consoleOpen;
  h.consoleWrite = consolePrint;
  h.consoleClose = consoleDestroy;
  h.consoleHandle = consoleHandle;
  installFormHooks();
  // New font sizes in the configuration: the form fonts are made again.
  addConfigReaction(33, dialogFontsFree);
}

}  // namespace lexmere::gui
