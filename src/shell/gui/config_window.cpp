/*
 * Builds the GTK window for a configuration dialog model: a list of page titles on the left, one
 * framed, vertically scrolling page per model page on the right, and Apply and Close buttons, all
 * placed at fixed pixel positions. A DialogWindow owned by the window maps control ids to widgets,
 * and each bound widget carries its id and a pointer back to that DialogWindow. Signal handlers
 * use these to write a control's shown value into the model. The model's onRefreshed callback runs
 * the other way through syncWidgets, and the syncing flag keeps the two directions from feeding
 * each other. Values that are not UTF-8 are shown byte by byte as characters and read back as the
 * same bytes.
 */
#include "shell/gui/config_window.h"

#include <algorithm>
#include <map>
#include <set>

#include "shell/gui/command_ids.h"
#include "shell/gui/frame.h"
#include "shell/gui/frame_commands.h"
#include "shell/registered_call.h"
#include "shell/gui/view_links.h"
#include "ui/messages.h"

namespace lexmere::gui {

namespace {

using shell::CfgClass;
using shell::CfgControl;
using shell::CfgDialog;

// Pixel sizes of the frame around the pages.
constexpr int kListLeft = 16;
// Apply and Close buttons, in pixels; their positions are measured back from the window's right
// and bottom edges.
constexpr int kButtonWidth = 64, kButtonHeight = 32;
constexpr int kApplyFromRight = 160, kCloseFromRight = 80, kButtonsFromBottom = 48;
// Pixels scrolled per arrow step on a page's vertical scroll bar.
constexpr int kScrollStep = 16;
// Pages are at least this large, and scroll beyond the largest size.
constexpr int kMinPageWidth = 480, kMinPageHeight = 300;
// Upper limits of a page's size; a page whose content is larger gets a scroll bar instead of a
// larger window.
constexpr int kMaxPageWidth = 960, kMaxPageHeight = 600;

// What a dialog window keeps; freed with the window.
struct DialogWindow {
  // The dialog's model, owned here and destroyed with the DialogWindow in freeDialog.
  std::unique_ptr<CfgDialog> model;
  GtkWidget* window = nullptr;
  GtkWidget* pageList = nullptr;
  // One frame per model page, in page order, so index i shows page i.
  std::vector<GtkWidget*> pagePanels;  // the group boxes
  // Bound widgets by control id; a rich box is bound through its text view, not its scrolled
  // window.
  std::map<int, GtkWidget*> widgets;   // control id -> widget
  // For each list control, the vertical box its rows are packed into, so rebuildLists can empty
  // and refill it.
  std::map<int, GtkWidget*> listBoxes; // list control id -> the box of its rows
  // Window that receives application message 1 after each apply.
  ui::WindowRef dataWindow;
  // Set while syncWidgets writes into widgets, so the change handlers do not copy those values
  // back into the model.
  bool syncing = false;
  // Pixel height of a line of text, measured at build time; 16 only until then.
  int lineHeight = 16;
  // One reusable Pango layout in the window's font, used for measuring; unreferenced in
  // freeDialog.
  PangoLayout* measure = nullptr;
};

// Pixel width of text set on one line in the dialog's font; the height is measured but discarded.
int textWidth(DialogWindow& d, const std::string& text) {
  pango_layout_set_text(d.measure, text.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(d.measure, &w, &h);
  return w;
}

// Turns '&' mnemonics into GTK's '_' form and doubles a literal '_'. For example "&File_x" becomes
// "_File__x", so F is underlined and the underscore stays visible.
std::string mnemonic(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '_')
      out += "__";
    else
      out += c == '&' ? '_' : c;
  }
  return out;
}

// 0x00BBGGRR, as the configuration keeps colours.
GdkRGBA rgbaOf(long c) {
  // The low byte is red. For example 0x0000FF gives red 1.0, green 0 and blue 0; alpha is always
  // opaque.
  return GdkRGBA{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1.0};
}
long colorOf(const GdkRGBA& c) {
  // Each channel is rounded to the nearest byte, so 1.0 gives 255 and 0.5 gives 128; alpha is
  // dropped.
  auto byte = [](double v) { return long(v * 255.0 + 0.5) & 0xFF; };
  return byte(c.red) | (byte(c.green) << 8) | (byte(c.blue) << 16);
}

// GTK takes UTF-8 only, while a configuration value may hold byte codes
// of the legacy 8-bit fonts (the diacritics, HIGHDIA and LOWDIA). Such a
// value is shown with each byte of its own that is not UTF-8 as the
// character of that number, and the widget remembers it, so that the text
// read back gives those bytes again and a value nobody touched stays as it
// was.
constexpr const char* kBytesShownKey = "lx-bytes-shown";

std::string textForWidget(GtkWidget* w, const std::string& value) {
  // The flag is stored on the widget every time, so a widget that once held byte codes stops
  // translating after it is given valid UTF-8.
  const bool bytes = !g_utf8_validate(value.data(), gssize(value.size()), nullptr);
  g_object_set_data(G_OBJECT(w), kBytesShownKey, GINT_TO_POINTER(bytes));
  if (!bytes) return value;
  std::string out;
  const char* p = value.data();
  const char* end = p + value.size();
  while (p < end) {
    const char* bad = nullptr;
    // bad is where the valid run starting at p ends; everything before it is copied unchanged.
    g_utf8_validate(p, end - p, &bad);
    out.append(p, bad);
    // Reaching the end means the rest of the value was valid UTF-8.
    if (bad == end) break;
    char u[6];
    // The one offending byte becomes the character with that number, encoded in UTF-8. For example
    // the bytes "A\xE9" are shown as "A" followed by U+00E9 (the bytes C3 A9).
    out.append(u, size_t(g_unichar_to_utf8(gunichar(static_cast<unsigned char>(*bad)), u)));
    p = bad + 1;
  }
  return out;
}

std::string valueFromWidget(GtkWidget* w, const char* text) {
  // Widgets that were given valid UTF-8 return their text unchanged.
  if (!g_object_get_data(G_OBJECT(w), kBytesShownKey)) return text;
  std::string out;
  for (const char* p = text; *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    // Every character from U+0080 to U+00FF goes back to the single byte of that number, so U+00E9
    // becomes 0xE9; all other characters keep their UTF-8 bytes.
    if (c >= 0x80 && c < 0x100)
      out += static_cast<char>(c);
    else
      out.append(p, size_t(g_utf8_next_char(p) - p));
  }
  return out;
}

// Null for widgets that were never bound, such as the page list's rows.
DialogWindow* dialogOf(GtkWidget* w) {
  return static_cast<DialogWindow*>(g_object_get_data(G_OBJECT(w), "lx-cfg-dialog"));
}

// Binding a second widget under the same id replaces the first in the map; both keep their object
// data.
void bindControl(DialogWindow& d, GtkWidget* w, int id) {
  d.widgets[id] = w;
  g_object_set_data(G_OBJECT(w), "lx-control-id", GINT_TO_POINTER(id));
  g_object_set_data(G_OBJECT(w), "lx-cfg-dialog", &d);
}

// Looks the control up by the id stored on the widget; null when the widget has no dialog or the
// model no longer has that id.
CfgControl* controlOf(GtkWidget* w) {
  DialogWindow* d = dialogOf(w);
  if (!d) return nullptr;
  return d->model->controlById(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "lx-control-id")));
}

void fillRows(DialogWindow& d, GtkWidget* box, std::vector<CfgControl>& controls, int pageWidth);
// The width a list control's rows are laid out in, kept with its box.
constexpr const char* kRowsWidthKey = "lx-rows-width";

// Control <- shown value, for every widget.
void syncWidgets(DialogWindow& d) {
  // Writing into the widgets emits their change signals, and the flag makes those handlers return
  // without touching the model.
  d.syncing = true;
  for (auto& [id, w] : d.widgets) {
    CfgControl* c = d.model->controlById(id);
    if (!c) continue;
    if (c->style == shell::kCfgStyleCheck) {
      // Any shown value that is not a logical leaves the box unchecked.
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c->shown.isLogical() && c->shown.asLogical());
    } else if (c->style == shell::kCfgStyleColor) {
      GdkRGBA rgba = rgbaOf(c->shown.isNumeric() ? long(c->shown.asInt()) : 0);
      gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(w), &rgba);
    } else if (c->cls == CfgClass::Edit) {
      std::string t = textForWidget(w, c->shown.isString() ? c->shown.asString() : "");
      // The entry is only rewritten when its text differs, so an entry already showing the value
      // is left alone.
      if (t != gtk_entry_get_text(GTK_ENTRY(w))) gtk_entry_set_text(GTK_ENTRY(w), t.c_str());
    } else if (c->cls == CfgClass::FontBox) {
      GtkEntry* e = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(w)));
      gtk_entry_set_text(e, textForWidget(w, c->shown.isString() ? c->shown.asString() : "").c_str());
    } else if (c->cls == CfgClass::RichBox) {
      GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
      gtk_text_buffer_set_text(b, textForWidget(w, c->shown.isString() ? c->shown.asString() : "").c_str(), -1);
    }
  }
  d.syncing = false;
}

// List controls' rows made anew from the model.
void rebuildLists(DialogWindow& d) {
  // All rows of every list are destroyed and rebuilt, not only those of the list whose children
  // changed.
  for (auto& [id, box] : d.listBoxes) {
    CfgControl* c = d.model->controlById(id);
    if (!c) continue;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* l = kids; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(kids);
    // Forget the widgets of the rows just destroyed.
    std::set<int> live;
    for (auto& p : d.model->pages())
      for (CfgControl& k : p.controls) {
        live.insert(k.id);
        for (CfgControl& ch : k.children) live.insert(ch.id);
      }
    // Keeps only ids the model still has, at page level or one level down; widgets for vanished
    // rows are forgotten before the rows are bound again.
    for (auto it = d.widgets.begin(); it != d.widgets.end();)
      it = live.count(it->first) ? std::next(it) : d.widgets.erase(it);
    // The rows are refilled at the width stored on the box when it was first made, so rebuilt rows
    // line up with the original ones.
    fillRows(d, box, c->children, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), kRowsWidthKey)));
    gtk_widget_show_all(box);
  }
}

// Each keystroke replaces the control's shown value with the entry's text, converted back to bytes
// where needed.
void onEntryChanged(GtkEditable* e, gpointer) {
  DialogWindow* d = dialogOf(GTK_WIDGET(e));
  if (!d || d->syncing) return;
  if (CfgControl* c = controlOf(GTK_WIDGET(e)))
    c->shown = xb::str(valueFromWidget(GTK_WIDGET(e), gtk_entry_get_text(GTK_ENTRY(e))));
}

// Reads the combo box's entry, so a typed font name counts as much as one picked from the list.
void onComboChanged(GtkComboBox* box, gpointer) {
  DialogWindow* d = dialogOf(GTK_WIDGET(box));
  if (!d || d->syncing) return;
  if (CfgControl* c = controlOf(GTK_WIDGET(box)))
    c->shown = xb::str(valueFromWidget(GTK_WIDGET(box), gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(box))))));
}

void onToggled(GtkToggleButton* b, gpointer) {
  DialogWindow* d = dialogOf(GTK_WIDGET(b));
  if (!d || d->syncing) return;
  if (CfgControl* c = controlOf(GTK_WIDGET(b))) c->shown = xb::lgc(gtk_toggle_button_get_active(b));
}

void onColorSet(GtkColorButton* b, gpointer) {
  DialogWindow* d = dialogOf(GTK_WIDGET(b));
  if (!d || d->syncing) return;
  GdkRGBA rgba;
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(b), &rgba);
  if (CfgControl* c = controlOf(GTK_WIDGET(b))) c->shown = xb::num(colorOf(rgba));
}

// The view is passed as user data because the signal comes from its buffer, and the buffer carries
// no binding.
void onBufferChanged(GtkTextBuffer* buffer, gpointer view) {
  DialogWindow* d = dialogOf(GTK_WIDGET(view));
  if (!d || d->syncing) return;
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buffer, &a, &b);
  gchar* t = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
  if (CfgControl* c = controlOf(GTK_WIDGET(view))) c->shown = xb::str(valueFromWidget(GTK_WIDGET(view), t));
  g_free(t);
}

// The id is read straight from the button, and nothing touches the button after click, since the
// click may destroy it together with its list.
void onClicked(GtkButton* b, gpointer) {
  DialogWindow* d = dialogOf(GTK_WIDGET(b));
  if (!d) return;
  int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "lx-control-id"));
  d->model->click(id);  // may rebuild the list this button belongs to
}

// The installed families, without vertical-writing ("@") names and repeats.
void fillFontFamilies(GtkComboBoxText* box) {
  // A std::set both drops repeated family names and sorts the rest alphabetically before they are
  // appended.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(map, &families, &n);
  std::set<std::string> names;
  for (int i = 0; i < n; ++i) {
    const char* name = pango_font_family_get_name(families[i]);
    if (name[0] != '@') names.insert(name);
  }
  g_free(families);
  for (const std::string& name : names) gtk_combo_box_text_append_text(box, name.c_str());
}

GtkWidget* makeWidget(DialogWindow& d, CfgControl& c, int pageWidth) {
  // Edit and font boxes whose current value is a number or a logical are given a short field.
  bool shortValue = false;
  if (c.cls == CfgClass::Edit || c.cls == CfgClass::FontBox) {
    xb::Item v = d.model->value(c.key);
    shortValue = v.isNumeric() || v.isLogical();
  }
  shell::CfgSize size = shell::cfg_control_preferred_size(
      c, shortValue, [&](const std::string& t) { return textWidth(d, t); }, d.lineHeight);
  // A negative preferred width means the control takes the width left in its row, and never less
  // than 64 pixels.
  if (size.width < 0) size.width = std::max(64, pageWidth);
  GtkWidget* w = nullptr;
  switch (c.cls) {
    case CfgClass::Static: {
      w = gtk_label_new(nullptr);
      if (c.heading) {
        gchar* m = g_markup_printf_escaped("<b>%s</b>", mnemonic(c.text).c_str());
        gtk_label_set_markup_with_mnemonic(GTK_LABEL(w), m);
        g_free(m);
      } else {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(w), mnemonic(c.text).c_str());
      }
      gtk_label_set_xalign(GTK_LABEL(w), 0);
      break;
    }
    case CfgClass::Button:
      if (c.style == shell::kCfgStyleCheck) {
        w = gtk_check_button_new_with_mnemonic(mnemonic(c.text).c_str());
        g_signal_connect(w, "toggled", G_CALLBACK(onToggled), nullptr);
      } else if (c.style == shell::kCfgStyleColor) {
        w = gtk_color_button_new();
        gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(w), FALSE);
        g_signal_connect(w, "color-set", G_CALLBACK(onColorSet), nullptr);
      } else {
        w = gtk_button_new_with_mnemonic(mnemonic(c.text).c_str());
        g_signal_connect(w, "clicked", G_CALLBACK(onClicked), nullptr);
      }
      break;
    case CfgClass::Edit:
      w = gtk_entry_new();
      // One character keeps the entry's own natural width small, so the size request set below
      // decides its width.
      gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
      g_signal_connect(w, "changed", G_CALLBACK(onEntryChanged), nullptr);
      break;
    case CfgClass::FontBox:
      w = gtk_combo_box_text_new_with_entry();
      fillFontFamilies(GTK_COMBO_BOX_TEXT(w));
      g_signal_connect(w, "changed", G_CALLBACK(onComboChanged), nullptr);
      break;
    case CfgClass::RichBox: {
      GtkWidget* view = gtk_text_view_new();
      gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
      g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "changed", G_CALLBACK(onBufferChanged), view);
      // The view, not the scrolled window, is bound, so handlers and cfgDialogWidget reach the
      // text view; the size request goes on the scrolled window.
      bindControl(d, view, c.id);
      GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_container_add(GTK_CONTAINER(scroll), view);
      gtk_widget_set_size_request(scroll, size.width, size.height);
      return scroll;
    }
    default: {  // list controls: a box of rows
      // The box reaches the right edge of the page and is as tall as its
      // rows: the page scrolls over it, where a box of its own size hid
      // all but the first rows of a longer list under a second scroll bar.
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      d.listBoxes[c.id] = box;
      // The box is at least as wide as the space left in its row; that width is stored so that
      // rebuildLists lays the new rows out the same way.
      const int width = std::max(size.width, pageWidth);
      g_object_set_data(G_OBJECT(box), kRowsWidthKey, GINT_TO_POINTER(width));
      fillRows(d, box, c.children, width);
      gtk_widget_set_size_request(box, width, size.height);
      return box;
    }
  }
  bindControl(d, w, c.id);
  gtk_widget_set_size_request(w, size.width, size.height);
  return w;
}

// Rows of controls: a row break starts a new row.
void fillRows(DialogWindow& d, GtkWidget* box, std::vector<CfgControl>& controls, int pageWidth) {
  // row is null at the start and after each row break, so the next control opens a new horizontal
  // box; a row-break control makes no widget of its own.
  GtkWidget* row = nullptr;
  int used = 0;
  for (CfgControl& c : controls) {
    if (c.rowBreak) {
      row = nullptr;
      continue;
    }
    if (!row) {
      row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 2);
      used = 0;
    }
    // Each control is offered the width its row has left. For example, with 440 pixels and a first
    // control 100 pixels wide, the next one is offered 440 - 104 = 336.
    GtkWidget* w = makeWidget(d, c, pageWidth - used);
    int ww = 0;
    gtk_widget_get_size_request(w, &ww, nullptr);
    // The 4 pixels match the row box's spacing; a control without a width request counts as 0.
    used += std::max(ww, 0) + 4;
    gtk_box_pack_start(GTK_BOX(row), w, FALSE, FALSE, 0);
  }
}

void showPage(DialogWindow& d, size_t page) {
  // All page frames sit at the same position, and only the selected one is visible.
  for (size_t i = 0; i < d.pagePanels.size(); ++i) gtk_widget_set_visible(d.pagePanels[i], i == page);
}

void onPageSelected(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto* d = static_cast<DialogWindow*>(data);
  // A null row means the selection was cleared; nothing changes then.
  if (!row || d->syncing) return;
  // Rows were inserted in page order, so a row's index is its page index.
  size_t page = size_t(gtk_list_box_row_get_index(row));
  d->model->selectPage(page);
  // Shows the page the model reports as current after the selection, not the clicked index
  // directly.
  showPage(*d, d->model->currentPage());
}

gboolean onKey(GtkWidget* w, GdkEventKey* e, gpointer) {
  if (e->keyval != GDK_KEY_Escape) return FALSE;
  // Escape closes the dialog like Close: destroying the window frees the DialogWindow. Any other
  // key goes on to the default handlers.
  gtk_widget_destroy(w);
  return TRUE;
}

// Runs when the window drops its "lx-cfg-window" data, that is when the window is finalized;
// deleting the DialogWindow also destroys the model.
void freeDialog(gpointer data) {
  auto* d = static_cast<DialogWindow*>(data);
  if (d->measure) g_object_unref(d->measure);
  delete d;
}

}  // namespace

GtkWidget* cfgDialogShow(std::unique_ptr<CfgDialog> model, LxFrame* owner, ui::WindowPtr dataWindow,
                         size_t firstPage) {
  auto* d = new DialogWindow;
  d->model = std::move(model);
  // Without a data window the reference stays empty.
  if (dataWindow) d->dataWindow = dataWindow->ref();
  d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The window owns the DialogWindow, and freeDialog runs when the window is finalized.
  g_object_set_data_full(G_OBJECT(d->window), "lx-cfg-window", d, freeDialog);
  // Stored a second time under the handlers' key, so dialogOf also finds the dialog from the
  // window itself.
  g_object_set_data(G_OBJECT(d->window), "lx-cfg-dialog", d);
  gtk_window_set_title(GTK_WINDOW(d->window), d->model->title().c_str());
  if (owner && owner->widget()) gtk_window_set_transient_for(GTK_WINDOW(d->window), GTK_WINDOW(owner->widget()));
  gtk_window_set_position(GTK_WINDOW(d->window), GTK_WIN_POS_CENTER);
  g_signal_connect(d->window, "key-press-event", G_CALLBACK(onKey), nullptr);

  // "Xg" has both a tall capital and a descender, so the measured height covers a full line.
  d->measure = gtk_widget_create_pango_layout(d->window, "Xg");
  int lw = 0;
  pango_layout_get_pixel_size(d->measure, &lw, &d->lineHeight);

  // The page list, as wide as the longest title + 8.
  int listWidth = 0;
  d->pageList = gtk_list_box_new();
  g_object_set_data(G_OBJECT(d->pageList), "lx-control-id", GINT_TO_POINTER(shell::kCfgPageListId));
  for (auto& p : d->model->pages()) {
    GtkWidget* label = gtk_label_new(p.title.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_list_box_insert(GTK_LIST_BOX(d->pageList), label, -1);
    // The page list is as wide as the widest title plus 8 pixels.
    listWidth = std::max(listWidth, textWidth(*d, p.title) + 8);
  }

  // The pages: group boxes titled with the page's title, scrolling; the
  // window is as large as the largest page needs (within the limits).
  GtkWidget* fixed = gtk_fixed_new();
  // The pages start one margin to the right of the page list.
  int pageX = kListLeft + listWidth + kListLeft;
  int pageWidth = kMinPageWidth, pageHeight = kMinPageHeight;
  for (size_t i = 0; i < d->model->pages().size(); ++i) {
    auto& p = d->model->pages()[i];
    GtkWidget* frame = gtk_frame_new(p.title.c_str());
    g_object_set_data(G_OBJECT(frame), "lx-control-id", GINT_TO_POINTER(shell::kCfgFirstPageId + int(i)));
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    GtkAdjustment* adj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroll));
    gtk_adjustment_set_step_increment(adj, kScrollStep);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(box), 6);
    // Every page is laid out for 440 pixels of controls, whatever final width the window takes.
    fillRows(*d, box, p.controls, kMinPageWidth - 40);
    gtk_container_add(GTK_CONTAINER(scroll), box);
    // A control that takes the focus is scrolled into view.
    gtk_container_set_focus_vadjustment(GTK_CONTAINER(box), adj);
    gtk_container_add(GTK_CONTAINER(frame), scroll);
    gtk_widget_show_all(box);
    GtkRequisition natural;
    gtk_widget_get_preferred_size(box, nullptr, &natural);
    // The window grows to fit the widest and tallest page plus 40 pixels, without shrinking below
    // an earlier page's size or exceeding the maximum. For example, content 500 pixels wide gives
    // 540, and content 1000 pixels wide gives 960.
    pageWidth = std::clamp(natural.width + 40, pageWidth, kMaxPageWidth);
    pageHeight = std::clamp(natural.height + 40, pageHeight, kMaxPageHeight);
    d->pagePanels.push_back(frame);
  }
  for (GtkWidget* frame : d->pagePanels) {
    // All pages get the same size, so switching pages never resizes the window.
    gtk_widget_set_size_request(frame, pageWidth, pageHeight);
    gtk_fixed_put(GTK_FIXED(fixed), frame, pageX, kListLeft);
  }
  int width = pageX + pageWidth + kListLeft;
  // The margin above the pages plus room below them for the buttons.
  int height = kListLeft + pageHeight + kButtonsFromBottom + 8;
  gtk_widget_set_size_request(d->pageList, listWidth, -1);
  gtk_widget_show_all(d->pageList);
  GtkRequisition listSize;
  gtk_widget_get_preferred_size(d->pageList, nullptr, &listSize);
  // The page list is centred vertically beside the pages. For example, pages 300 pixels high and a
  // list 120 pixels high put the list at y = 16 + 90 = 106.
  gtk_fixed_put(GTK_FIXED(fixed), d->pageList, kListLeft, kListLeft + std::max(0, (pageHeight - listSize.height) / 2));

  GtkWidget* apply = gtk_button_new_with_mnemonic("_Apply");
  GtkWidget* close = gtk_button_new_with_mnemonic("_Close");
  g_object_set_data(G_OBJECT(apply), "lx-control-id", GINT_TO_POINTER(shell::kCfgApplyId));
  g_object_set_data(G_OBJECT(close), "lx-control-id", GINT_TO_POINTER(shell::kCfgCloseId));
  gtk_widget_set_size_request(apply, kButtonWidth, kButtonHeight);
  gtk_widget_set_size_request(close, kButtonWidth, kButtonHeight);
  // With the smallest window (a 100-pixel list, so 628 x 372), Apply sits at (468, 324) and Close
  // at (548, 324).
  gtk_fixed_put(GTK_FIXED(fixed), apply, width - kApplyFromRight, height - kButtonsFromBottom);
  gtk_fixed_put(GTK_FIXED(fixed), close, width - kCloseFromRight, height - kButtonsFromBottom);
  g_signal_connect(apply, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     static_cast<DialogWindow*>(data)->model->apply();
                   }),
                   d);
  // Close destroys the window, which frees the DialogWindow and its model.
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), d->window);
  gtk_widget_set_size_request(fixed, width, height);
  gtk_container_add(GTK_CONTAINER(d->window), fixed);

  // When the model reports a rebuild, the list rows are made anew before the values are synced, so
  // the new rows are filled in too.
  d->model->onRefreshed = [d](bool rebuilt) {
    if (rebuilt) rebuildLists(*d);
    syncWidgets(*d);
  };
  // Whatever onApplied the model already had is moved into the new callback before the member is
  // overwritten; it runs first, and then the data window is notified.
  d->model->onApplied = [d, applied = std::move(d->model->onApplied)] {
    if (applied) applied();
    ui::post(d->dataWindow, ui::appMessage(1), 0, 0);
  };
  d->model->onCloseRequest = [d] { gtk_widget_destroy(d->window); };
  // Runs a nested modal font chooser on top of the dialog and returns only the chosen family's
  // name. Cancelling, or a chooser without a family, returns nothing.
  d->model->chooseFont = [d](const std::string& current) -> std::optional<std::string> {
    GtkWidget* chooser = gtk_font_chooser_dialog_new("Font", GTK_WINDOW(d->window));
    if (!current.empty()) gtk_font_chooser_set_font(GTK_FONT_CHOOSER(chooser), current.c_str());
    std::optional<std::string> face;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_OK)
      if (PangoFontFamily* family = gtk_font_chooser_get_font_family(GTK_FONT_CHOOSER(chooser)))
        face = pango_font_family_get_name(family);
    gtk_widget_destroy(chooser);
    return face;
  };
  // The .inf page's buttons open the file as text in the owner frame, or
  // the table's description editor; both close the dialog.
  std::weak_ptr<LxFrame> ownerRef;
  // Only a weak reference to the owner is captured, so a frame closed while the dialog is open is
  // skipped by these callbacks rather than used.
  if (owner) ownerRef = std::static_pointer_cast<LxFrame>(owner->shared_from_this());
  d->model->editInfAsText = [d, ownerRef] {
    std::string path = d->model->infPath();
    // FORCEREREAD is called with .T. before the .inf file is opened as text in the owner frame.
    shell::call_registered("FORCEREREAD", {xb::lgc(true)});
    if (auto o = ownerRef.lock()) frameOpenFile(o.get(), path, MODE_TEXT, 3, 0);
  };
  d->model->editDescription = [ownerRef] {
    if (auto o = ownerRef.lock()) frameCommand(*o, ID_FILE_DESCRIPTION, 0, 0);
  };

  // Values go into the widgets before the window is first shown.
  syncWidgets(*d);
  gtk_widget_show_all(d->window);
  // The handler is connected just before the first row is selected, so that selection goes through
  // onPageSelected and reaches the model.
  g_signal_connect(d->pageList, "row-selected", G_CALLBACK(onPageSelected), d);
  // A first page beyond the last page falls back to page 0.
  size_t page = firstPage < d->pagePanels.size() ? firstPage : 0;
  gtk_list_box_select_row(GTK_LIST_BOX(d->pageList), gtk_list_box_get_row_at_index(GTK_LIST_BOX(d->pageList), int(page)));
  showPage(*d, d->model->currentPage());
  return d->window;
}

// Returns null for a window that cfgDialogShow did not create.
CfgDialog* cfgDialogModel(GtkWidget* window) {
  auto* d = static_cast<DialogWindow*>(g_object_get_data(G_OBJECT(window), "lx-cfg-window"));
  return d ? d->model.get() : nullptr;
}

// Returns the widget bound to the id, or null when the window is not a configuration dialog or no
// widget has that id.
GtkWidget* cfgDialogWidget(GtkWidget* window, int id) {
  auto* d = static_cast<DialogWindow*>(g_object_get_data(G_OBJECT(window), "lx-cfg-window"));
  if (!d) return nullptr;
  auto it = d->widgets.find(id);
  return it == d->widgets.end() ? nullptr : it->second;
}

void configurationDialog(LxFrame* owner, size_t firstPage) {
  std::unique_ptr<CfgDialog> model = shell::configuration_dialog_model();
  // When the model has no configuration copy to edit, no window is made.
  if (!model->hasCopy()) return;  // no CFG to edit
  cfgDialogShow(std::move(model), owner, nullptr, firstPage);
}

void installConfigurationCommand() {
  // The frame that issued the command owns the dialog, which opens on its first page.
  setCommandHandler(ID_CONFIGURATION, [](LxFrame& frame, int, int) -> ui::Result {
    configurationDialog(&frame, 0);
    return 0;
  });
}

}  // namespace lexmere::gui
