/*
 * Builds and runs a GTK window for a shell::Dialog form description, and serves as that
 * description's FormView, so the dialog model reads and writes values through the text, setText,
 * checked, selectText and related calls. The constructor makes one label and one field per dialog
 * item in a GtkFixed, measures what GTK draws, and places everything with shell::layout_form. It
 * lays out again in an idle callback whenever the width changes. runFormWindow builds the form,
 * lets the dialog fill it, then either runs it modally and ends it with a response, or leaves it
 * modeless. A modeless form deletes itself in an idle callback once its window is destroyed. The
 * font comes from dialogFont: the desktop font two points larger, installed as a CSS rule on
 * widgets named by kFormName and their children.
 */
#include "shell/gui/form_window.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "shell/dialog_values.h"
#include "shell/form_layout.h"
#include "shell/gui/frame.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/results_console.h"
#include "shell/gui/shell_services.h"
#include "shell/history.h"
#include "shell/paths.h"
#include "shell/registered_call.h"
#include "ui/dialog_run.h"
#include "ui/event_loop.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace lexmere::gui {

namespace {

using shell::Dialog;
using shell::DialogItem;

// Flipped by Alt+F9 in any form; toggleTextMode then rewrites the rich fields so the factory draws
// them in the new mode.
bool g_textMode = false;
// Set once by dialogFont and cleared by dialogFontsFree; textSize measures in this family at
// g_fontPoints, so dialogFont must have run first.
std::string g_font;
double g_fontPoints = 0;
GtkCssProvider* g_fontCss = nullptr;
// When a factory has no create function, buildControls falls back to plain GTK widgets for that
// item type.
FormFieldFactory g_rich, g_record;
// The modal form window being run, if any; runFormWindow saves and restores it around each modal
// run, so nested runs unwind correctly.
GtkWidget* g_current = nullptr;
// The window's widget name, which the CSS rule in dialogFont selects on together with every
// descendant.
constexpr const char* kFormName = "lxForm";
// Labels carry shell::labelId(i), fields shell::fieldId(i), and the OK, Cancel and Help buttons
// their fixed ids.
constexpr const char* kControlIdKey = "lx-control-id";

// The desktop's GUI font and its size in points.
std::string desktopFont(double* points) {
  // Reads the gtk-font-name setting, falling back to "Sans 10" when there is none. A size of 0
  // (none given) becomes 10. For example, "Cantarell 11" yields family Cantarell at 13 points.
  gchar* name = nullptr;
  if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-font-name", &name, nullptr);
  PangoFontDescription* d = pango_font_description_from_string(name ? name : "Sans 10");
  g_free(name);
  double size = pango_font_description_get_size(d) / double(PANGO_SCALE);
  if (size <= 0) size = 10;
  *points = size + 2;
  std::string family = pango_font_description_get_family(d) ? pango_font_description_get_family(d) : "Sans";
  pango_font_description_free(d);
  return family;
}

// Prompt to mnemonic label: "_" marks the key as GTK wants; an ampersand
// also marks it ("&&" is an ampersand).
std::string mnemonicLabel(const std::string& prompt) {
  // Works on the display form of the prompt; for example "&File && Dir" becomes "_File & Dir".
  std::string shown = ui::displayText(prompt), out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '&') {
      if (i + 1 < shown.size() && shown[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else {
      out += shown[i];
    }
  }
  return out;
}

// The pixel size of a text in the form font.
void textSize(GtkWidget* w, const std::string& text, int* width, int* height) {
  // The layout comes from the widget's context, but its font is forced to g_font at g_fontPoints,
  // so the size matches the CSS font even before the style applies.
  PangoLayout* l = gtk_widget_create_pango_layout(w, text.c_str());
  PangoFontDescription* d = pango_font_description_from_string((g_font + " " + std::to_string(g_fontPoints)).c_str());
  pango_layout_set_font_description(l, d);
  pango_layout_get_pixel_size(l, width, height);
  pango_font_description_free(d);
  g_object_unref(l);
}

int textWidth(GtkWidget* w, const std::string& text) {
  int width = 0, height = 0;
  textSize(w, text, &width, &height);
  return width;
}

int charHeight(GtkWidget* w) {
  int width = 0, height = 0;
  // "Xg" spans both an ascender and a descender, so the height covers a full line of text.
  textSize(w, "Xg", &width, &height);
  return height;
}

// Configuration slot 12 when it is a positive number, otherwise 12; this is the cap handed to
// shell::form_line_height.
int fontSizeMax() {
  xb::Item v = cfgSlot(12);
  return v.isNumeric() && v.asInt() > 0 ? int(v.asInt()) : 12;
}

class FormWindow;

// The form's controls as the dialog reads and writes them.
class FormWindow final : public shell::FormView {
 public:
  FormWindow(Dialog& d, bool modeless);
  ~FormWindow() override;

  GtkWidget* window() const { return window_; }
  bool modeless() const { return modeless_; }
  void show();
  bool handleKey(GdkEventKey* e);

  // ---- FormView ----
  std::string text(size_t i) const override;
  void setText(size_t i, const std::string& text) override;
  bool checked(size_t i) const override;
  void setChecked(size_t i, bool on) override;
  int selection(size_t i) const override;
  void selectText(size_t i, std::string_view text) override;
  void setEnabled(size_t i, bool on) override;
  bool enabled(size_t i) const override;
  void focus(size_t i, bool selectAll) override;
  int focused() const override;
  void beep() override;
  void storePendingEdit(size_t i) override;

 private:
  // One item's widgets. label is a frame, label or file button; field is the main widget; entry
  // and buffer are set only for editable one-line parts and read-only texts. rich marks a
  // factory-made text field.
  struct Control {
    int type = 0;
    GtkWidget* label = nullptr;
    GtkWidget* field = nullptr;
    GtkWidget* entry = nullptr;       // the editable part, when there is one
    GtkTextBuffer* buffer = nullptr;  // read-only texts
    std::vector<std::string> choices;
    bool rich = false;
  };
  void buildControls();
  void measureHeights();
  void layout(int cw);
  void okPressed();
  void cancelPressed();
  void helpPressed();
  void fileButton(size_t i);
  void toggleTextMode();
  static void onDestroy(GtkWidget*, gpointer self);
  static void onSizeAllocate(GtkWidget*, GdkRectangle* a, gpointer self);

  Dialog& dialog_;
  int64_t handle_;
  bool modeless_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  GtkWidget *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
  // controls_, shapes_ and the dialog's items share one index i.
  std::vector<Control> controls_;
  std::vector<shell::ItemShape> shapes_;
  shell::ToolkitHeights toolkit_;
  // m_ is the form line height in pixels and q_ a quarter of it. lastWidth_ is the width of the
  // last layout, -1 before the first.
  int m_ = 0, q_ = 0, lastWidth_ = -1;
  int filterId_ = 0;
  guint relayout_ = 0;
  // Set around programmatic changes so the toggled and changed handlers do not report them to the
  // dialog.
  bool updating_ = false;  // writes from code do not notify
};

FormWindow::FormWindow(Dialog& d, bool modeless) : dialog_(d), handle_(d.handle()), modeless_(modeless) {
  // Must come first: it sets g_font, which every text measurement below relies on.
  dialogFont();
  window_ = gtk_dialog_new();
  gtk_widget_set_name(window_, kFormName);
  gtk_window_set_title(GTK_WINDOW(window_), ui::displayText(d.title()).c_str());
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_no_show_all(gtk_dialog_get_action_area(GTK_DIALOG(window_)), TRUE);
  gtk_widget_hide(gtk_dialog_get_action_area(GTK_DIALOG(window_)));
  G_GNUC_END_IGNORE_DEPRECATIONS
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(window_));
  gtk_container_set_border_width(GTK_CONTAINER(content), 0);
  gtk_box_set_spacing(GTK_BOX(content), 0);
  fixed_ = gtk_fixed_new();
  gtk_box_pack_start(GTK_BOX(content), fixed_, TRUE, TRUE, 0);
  // The line height derives from the form font's character height, capped via fontSizeMax.
  m_ = shell::form_line_height(charHeight(window_), fontSizeMax());
  q_ = m_ / 4;
  buildControls();
  // measureHeights shows the controls, so it must follow buildControls and come before any layout.
  measureHeights();

  // One third of the desktop, at least as wide as the title and the
  // labels need; the height is fixed. A label's share of the width depends
  // on its item's type (two thirds beside a number field), so the width is
  // the one at which that share holds the label as drawn.
  int cw = desktopArea().width / 3;
  // The title needs a quarter more than its text width; a 200-pixel title asks for at least 250.
  int minWidth = int(1.25 * textWidth(window_, ui::displayText(d.title())));
  for (size_t i = 0; i < controls_.size(); ++i) {
    const DialogItem& it = d.items()[i];
    GtkWidget* prompt = controls_[i].label;
    // Check boxes and buttons carry their prompt inside the field itself, so that widget is
    // measured instead.
    if (it.type == shell::DI_CHECK || it.type == shell::DI_BUTTON) prompt = controls_[i].field;
    if (prompt) {
      int natural = 0;
      gtk_widget_get_preferred_width(prompt, nullptr, &natural);
      // The larger of GTK's natural width and the form-font text plus half a line, in case the
      // style has not applied yet.
      natural = std::max(natural, textWidth(window_, mnemonicLabel(it.prompt)) + m_ / 2);
      minWidth = std::max(minWidth, shell::form_width_for_label(shapes_[i], natural, m_));
    }
    for (const std::string& c : controls_[i].choices)
      minWidth = std::max(minWidth, textWidth(window_, ui::displayText(c)) + 3 * m_ / 2);
  }
  cw = std::max(cw, minWidth);
  // Laid out once here only to learn the client height for the chosen width.
  shell::FormLayout l = shell::layout_form(shapes_, cw, m_, !d.help().empty(), toolkit_);
  d.minWidth = minWidth;
  d.minHeight = l.clientHeight;
  GdkGeometry g{};
  g.min_width = minWidth;
  g.min_height = l.clientHeight;
  // The width may grow without bound, but the height is pinned: maximum and minimum are both the
  // client height.
  g.max_width = G_MAXSHORT;
  g.max_height = l.clientHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &g, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  gtk_window_set_default_size(GTK_WINDOW(window_), cw, l.clientHeight);
  gtk_widget_set_size_request(fixed_, minWidth, l.clientHeight);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  layout(cw);
  d.window = window_;

  // All three handlers take this as user data; the destructor disconnects them by that data.
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  // A resize of the fixed area triggers a deferred relayout at the new width.
  g_signal_connect(fixed_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                     return static_cast<FormWindow*>(self)->handleKey(e);
                   }),
                   this);
}

FormWindow::~FormWindow() {
  // A pending idle relayout would otherwise run on a deleted object.
  if (relayout_) g_source_remove(relayout_);
  if (filterId_) ui::removeModelessFilter(filterId_);
  if (window_) {
    // Disconnected before destroying, so onDestroy does not run for a form already being deleted;
    // after onDestroy, window_ is null and this step is skipped.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

// Creates each item's label and field by type, registers their ids and index, and connects the
// signals that report user actions to the dialog. Then adds OK, Cancel and, only when the dialog
// has help text, Help.
void FormWindow::buildControls() {
  std::vector<DialogItem>& items = dialog_.items();
  for (size_t i = 0; i < items.size(); ++i) {
    const DialogItem& it = items[i];
    Control c;
    c.type = it.type;
    std::string label = mnemonicLabel(it.prompt);
    // Number of entries in a record item's hash; the layout uses it to size the record field.
    int pairs = 0;
    switch (it.type) {
      case shell::DI_TEXT:
      case shell::DI_TEXT_ONCE:
      case shell::DI_MARKUP:
      case shell::DI_RTF:
      case shell::DI_LIST:
      case shell::DI_RECORD:
        // Multi-line and list items get a frame whose caption is the mnemonic label.
        c.label = gtk_frame_new(nullptr);
        gtk_frame_set_label_widget(GTK_FRAME(c.label), gtk_label_new_with_mnemonic(label.c_str()));
        break;
      case shell::DI_INTEGER:
      case shell::DI_NUMBER:
      case shell::DI_CHOICE:
        c.label = gtk_label_new_with_mnemonic(label.c_str());
        gtk_label_set_xalign(GTK_LABEL(c.label), 0);
        break;
      case shell::DI_FILE:
      case shell::DI_OUTPUT_FILE: {
        // File items use a button as their label; clicking it opens the file chooser for that
        // item.
        c.label = gtk_button_new_with_mnemonic(label.c_str());
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(c.label))) gtk_label_set_xalign(GTK_LABEL(child), 0);
        size_t index = i;
        // The item index rides on the button, because one callback serves every file button.
        g_object_set_data(G_OBJECT(c.label), "lx-item", GSIZE_TO_POINTER(index));
        g_signal_connect(c.label, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
                           static_cast<FormWindow*>(self)->fileButton(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(b), "lx-item")));
                         }),
                         this);
        break;
      }
      default: break;
    }
    bool richType = it.type == shell::DI_TEXT || it.type == shell::DI_TEXT_ONCE || it.type == shell::DI_MARKUP ||
                    it.type == shell::DI_RTF;
    // A rich factory, when installed, replaces every text-like field; c.rich then routes text and
    // setText through g_rich.
    if (richType && g_rich.create) {
      c.field = g_rich.create(it);
      c.rich = true;
    } else if (it.type == shell::DI_RECORD && g_record.create) {
      c.field = g_record.create(it);
      if (it.value.item.isHash()) pairs = int(it.value.item.asHash()->size());
    } else {
      switch (it.type) {
        case shell::DI_TEXT:
        case shell::DI_TEXT_ONCE:
        case shell::DI_INTEGER:
        case shell::DI_NUMBER:
          c.field = c.entry = gtk_entry_new();
          // Enter in the entry activates the default widget, which show makes the OK button.
          gtk_entry_set_activates_default(GTK_ENTRY(c.entry), TRUE);
          // Only a positive extra.number limits the length; 0 or less leaves it unlimited.
          if ((it.type == shell::DI_TEXT || it.type == shell::DI_TEXT_ONCE) && it.extra.number > 0)
            gtk_entry_set_max_length(GTK_ENTRY(c.entry), it.extra.number);
          break;
        case shell::DI_CHECK: c.field = gtk_check_button_new_with_mnemonic(label.c_str()); break;
        case shell::DI_BUTTON: c.field = gtk_button_new_with_mnemonic(label.c_str()); break;
        case shell::DI_LIST:
          c.field = gtk_combo_box_text_new();
          c.choices = it.extra.choices;
          break;
        case shell::DI_CHOICE:
        case shell::DI_FILE:
        case shell::DI_OUTPUT_FILE: {
          // Choice and file items are combo boxes with an editable entry, so free text is accepted
          // too.
          c.field = gtk_combo_box_text_new_with_entry();
          c.entry = gtk_bin_get_child(GTK_BIN(c.field));
          gtk_entry_set_activates_default(GTK_ENTRY(c.entry), TRUE);
          if (it.type == shell::DI_CHOICE) {
            c.choices = it.extra.choices;
          } else {
            // Recent files and tables of the history, newest on top.
            for (const std::string& h : shell::history_entries())
              if (shell::path_exists(h) || shell::path_table_exists(h)) c.choices.insert(c.choices.begin(), h);
          }
          break;
        }
        case shell::DI_RECORD:
          // Without a record factory, a record shows only as an empty label.
          c.field = gtk_label_new("");
          if (it.value.item.isHash()) pairs = int(it.value.item.asHash()->size());
          break;
        default: {  // 128, 256: read-only text, several lines
          GtkWidget* view = gtk_text_view_new();
          gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
          gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
          c.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
          // The text view sits inside a scrolled window; focus later reaches the view as that
          // window's child.
          c.field = gtk_scrolled_window_new(nullptr, nullptr);
          gtk_container_add(GTK_CONTAINER(c.field), view);
          break;
        }
      }
    }
    // Adds the display form of each choice, while c.choices keeps the raw strings that selectText
    // compares against.
    for (const std::string& choice : c.choices)
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c.field), ui::displayText(choice).c_str());
    if (c.label) {
      g_object_set_data(G_OBJECT(c.label), kControlIdKey, GINT_TO_POINTER(shell::labelId(i)));
      gtk_fixed_put(GTK_FIXED(fixed_), c.label, 0, 0);
      if (GTK_IS_LABEL(c.label)) gtk_label_set_mnemonic_widget(GTK_LABEL(c.label), c.field);
      if (GTK_IS_FRAME(c.label))
        gtk_label_set_mnemonic_widget(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(c.label))), c.entry ? c.entry : c.field);
    }
    // The layout gives the widths: entries ask for no width of their own.
    if (c.entry) gtk_entry_set_width_chars(GTK_ENTRY(c.entry), 1);
    g_object_set_data(G_OBJECT(c.field), kControlIdKey, GINT_TO_POINTER(shell::fieldId(i)));
    gtk_fixed_put(GTK_FIXED(fixed_), c.field, 0, 0);
    // Lets the signal handlers below find the item index from the widget.
    g_object_set_data(G_OBJECT(c.field), "lx-item", GSIZE_TO_POINTER(i));

    switch (it.type) {
      case shell::DI_CHECK:
        g_signal_connect(c.field, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer self) {
                           auto* f = static_cast<FormWindow*>(self);
                           if (f->updating_) return;
                           f->dialog_.checkBoxClicked(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(b), "lx-item")));
                         }),
                         this);
        break;
      case shell::DI_BUTTON:
        // Button clicks are never produced by setters, so this handler does not check updating_.
        g_signal_connect(c.field, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
                           auto* f = static_cast<FormWindow*>(self);
                           f->dialog_.buttonClicked(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(b), "lx-item")));
                         }),
                         this);
        break;
      case shell::DI_LIST:
        // A selection confirmed or abandoned: the popup closes, or the
        // keys changed it while closed.
        g_signal_connect(c.field, "notify::popup-shown", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer self) {
                           auto* f = static_cast<FormWindow*>(self);
                           gboolean shown = FALSE;
                           g_object_get(o, "popup-shown", &shown, nullptr);
                           if (!shown && !f->updating_)
                             f->dialog_.listSelectionDone(GPOINTER_TO_SIZE(g_object_get_data(o, "lx-item")));
                         }),
                         this);
        // A change made with the popup closed, such as by arrow keys, is reported at once.
        g_signal_connect(c.field, "changed", G_CALLBACK(+[](GtkComboBox* b, gpointer self) {
                           auto* f = static_cast<FormWindow*>(self);
                           gboolean shown = FALSE;
                           g_object_get(b, "popup-shown", &shown, nullptr);
                           if (!shown && !f->updating_)
                             f->dialog_.listSelectionDone(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(b), "lx-item")));
                         }),
                         this);
        break;
      default: break;
    }
    controls_.push_back(std::move(c));
    // The shape records the item type and pair count; measureHeights fills in the heights later.
    shapes_.push_back({it.type, pairs});
  }
  ok_ = gtk_button_new_with_mnemonic("OK");
  cancel_ = gtk_button_new_with_mnemonic("Cancel");
  g_object_set_data(G_OBJECT(ok_), kControlIdKey, GINT_TO_POINTER(shell::kIdOk));
  g_object_set_data(G_OBJECT(cancel_), kControlIdKey, GINT_TO_POINTER(shell::kIdCancel));
  gtk_fixed_put(GTK_FIXED(fixed_), ok_, 0, 0);
  gtk_fixed_put(GTK_FIXED(fixed_), cancel_, 0, 0);
  // OK can be default; show makes it the default, so Enter in an entry presses it.
  gtk_widget_set_can_default(ok_, TRUE);
  g_signal_connect_swapped(ok_, "clicked", G_CALLBACK(+[](gpointer self) { static_cast<FormWindow*>(self)->okPressed(); }), this);
  g_signal_connect_swapped(cancel_, "clicked", G_CALLBACK(+[](gpointer self) { static_cast<FormWindow*>(self)->cancelPressed(); }), this);
  if (!dialog_.help().empty()) {
    help_ = gtk_button_new_with_mnemonic("Help");
    g_object_set_data(G_OBJECT(help_), kControlIdKey, GINT_TO_POINTER(shell::kIdHelp));
    gtk_fixed_put(GTK_FIXED(fixed_), help_, 0, 0);
    g_signal_connect_swapped(help_, "clicked", G_CALLBACK(+[](gpointer self) { static_cast<FormWindow*>(self)->helpPressed(); }), this);
  }
}

// The heights GTK draws the controls in at least, which can exceed their
// share of the line height m (a button or a combo box in the form font).
// Only a shown widget has a size: the controls are shown now, the window
// later.
void FormWindow::measureHeights() {
  gtk_widget_show_all(fixed_);
  // Minimum preferred height, or 0 for a missing widget such as an absent Help button.
  auto least = [](GtkWidget* w) {
    int h = 0;
    if (w) gtk_widget_get_preferred_height(w, &h, nullptr);
    return h;
  };
  for (size_t i = 0; i < controls_.size(); ++i) {
    GtkWidget* label = controls_[i].label;
    if (label && GTK_IS_FRAME(label)) {
      const int caption = least(gtk_frame_get_label_widget(GTK_FRAME(label)));
      shapes_[i].labelHeight = caption;
      // The frame's height beyond its caption is its border below; the largest across all frames
      // is kept for the layout.
      toolkit_.boxBottom = std::max(toolkit_.boxBottom, least(label) - caption);
    } else {
      shapes_[i].labelHeight = least(label);
    }
    shapes_[i].fieldHeight = least(controls_[i].field);
  }
  // One button height for all three buttons, the tallest of them.
  toolkit_.button = std::max({least(ok_), least(cancel_), least(help_)});
}

// Recomputes the whole layout for client width cw and moves each widget into place. A label
// appears only when both the control and the layout give one.
void FormWindow::layout(int cw) {
  shell::FormLayout l = shell::layout_form(shapes_, cw, m_, help_ != nullptr, toolkit_);
  auto place = [this](GtkWidget* w, const shell::LayoutRect& r) {
    gtk_fixed_move(GTK_FIXED(fixed_), w, r.x, r.y);
    // Sizes below 1 are raised to 1, so a -1 (GTK's "natural size") or 0 is never requested.
    gtk_widget_set_size_request(w, std::max(1, r.width), std::max(1, r.height));
  };
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].label && l.labels[i]) place(controls_[i].label, *l.labels[i]);
    place(controls_[i].field, l.fields[i]);
  }
  place(ok_, l.ok);
  place(cancel_, l.cancel);
  if (help_ && l.help) place(help_, *l.help);
  // onSizeAllocate compares against this to skip allocations that keep the same width.
  lastWidth_ = cw;
}

void FormWindow::onSizeAllocate(GtkWidget*, GdkRectangle* a, gpointer self) {
  auto* f = static_cast<FormWindow*>(self);
  // Skips when nothing changed or when a relayout is already queued, so a burst of allocations
  // costs one layout.
  if (a->width == f->lastWidth_ || f->relayout_) return;
  // Moving children inside an allocation would allocate again: later.
  f->relayout_ = g_idle_add(
      [](gpointer p) -> gboolean {
        auto* fw = static_cast<FormWindow*>(p);
        // Cleared first, so an allocation caused by this layout can queue the next one.
        fw->relayout_ = 0;
        // fixed_ is null once the window is destroyed.
        if (fw->fixed_) fw->layout(gtk_widget_get_allocated_width(fw->fixed_));
        return G_SOURCE_REMOVE;
      },
      f);
}

void FormWindow::show() {
  gtk_widget_show_all(window_);
  // Needs the window shown; makes Enter in any activating entry press OK.
  gtk_widget_grab_default(ok_);
  if (!controls_.empty()) {
    // A one-line entry opens with its text selected, a rich field with its
    // caret where the text put it.
    focus(0, controls_[0].buffer == nullptr && !controls_[0].rich);
  }
  // A record editor opens its field editor once it is shown, and that
  // takes the focus: the first item gets it back afterwards.
  const bool laterRecordEditor = std::any_of(controls_.begin() + (controls_.empty() ? 0 : 1), controls_.end(),
                                             [](const Control& c) { return c.type == shell::DI_RECORD; });
  // When controls_ is empty, any_of sees an empty range and returns false, so controls_[0] is
  // never read.
  if (laterRecordEditor && controls_[0].type != shell::DI_RECORD) {
    // Low priority, so the focus returns after the record editor takes it. The dialog is looked up
    // again by handle, and nothing happens if no dialog or view answers.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer handle) -> gboolean {
          Dialog* d = Dialog::fromHandle(static_cast<int64_t>(GPOINTER_TO_SIZE(handle)));
          if (d && d->view()) d->view()->focus(0, false);
          return G_SOURCE_REMOVE;
        },
        GSIZE_TO_POINTER(size_t(handle_)), nullptr);
  }
}

// Shared by the window's own key handler and, for modeless forms, the event filter; true stops the
// key there.
bool FormWindow::handleKey(GdkEventKey* e) {
  if (e->type != GDK_KEY_PRESS) return false;
  // Only Shift, Ctrl and Alt count, so lock keys do not stop Alt+F9 from matching.
  GdkModifierType mods = GdkModifierType(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK));
  switch (e->keyval) {
    case GDK_KEY_F1: helpPressed(); return true;
    case GDK_KEY_Escape: cancelPressed(); return true;
    case GDK_KEY_F9:
      if (mods == GDK_MOD1_MASK) {
        toggleTextMode();
        return true;
      }
      return false;
    default: return false;
  }
}

// Validation runs dialog callbacks. The handle is copied first because those callbacks may close
// the form and free dialog_.
void FormWindow::okPressed() {
  const int64_t self = handle_;
  bool accepted = dialog_.validate();
  // The form may have closed under one of its callbacks.
  if (Dialog::fromHandle(self) != &dialog_ || !window_) return;
  // A modeless form stays open after a successful OK; only a modal form ends, with the response
  // runDialog returns.
  if (accepted && !modeless_) gtk_dialog_response(GTK_DIALOG(window_), xb::kFormAccepted);
}

void FormWindow::cancelPressed() {
  if (!window_) return;
  // Destroying a modeless window leads to onDestroy, which deletes this form later.
  if (modeless_)
    gtk_widget_destroy(window_);
  else
    gtk_dialog_response(GTK_DIALOG(window_), GTK_RESPONSE_CANCEL);
}

// Does nothing without help text, as F1 can reach it even when there is no Help button.
void FormWindow::helpPressed() {
  if (dialog_.help().empty()) return;
  ui::showHelp(dialog_.help(), cfgText(SLOT_HELPPATH), shell::program_dir());
}

void FormWindow::fileButton(size_t i) {
  const DialogItem& it = dialog_.items().at(i);
  std::string title = it.prompt;
  // Only the first underscore of the raw prompt is removed for the chooser's title.
  if (size_t u = title.find('_'); u != std::string::npos) title.erase(u, 1);
  std::string path = text(i);
  int chosen = ui::fileDialogRun(title, it.extra.filter.empty() ? "*" : it.extra.filter, path, false,
                                 Dialog::rememberedFilterIndex(), "");
  // 0 means nothing was chosen. The window may also have been destroyed while the chooser ran.
  if (chosen == 0 || !window_) return;
  // The result becomes the filter index the next file dialog starts from; the path then fills the
  // field with its text selected.
  Dialog::rememberedFilterIndex() = chosen;
  setText(i, path);
  focus(i, true);
}

void FormWindow::toggleTextMode() {
  setFormsTextMode(!g_textMode);
  if (!g_rich.write) return;
  for (size_t i = 0; i < controls_.size(); ++i) {
    int t = controls_[i].type;
    // Each rich text, markup or one-time text field is rewritten with its own content so it is
    // redrawn in the new mode; RTF fields are left alone.
    if (controls_[i].rich && (t == shell::DI_TEXT || t == shell::DI_MARKUP || t == shell::DI_TEXT_ONCE))
      g_rich.write(controls_[i].field, g_rich.read(controls_[i].field));
  }
}

void FormWindow::onDestroy(GtkWidget*, gpointer self) {
  auto* f = static_cast<FormWindow*>(self);
  // Null window and fixed widget, plus emptied controls, make later FormView calls find no
  // widgets, since GTK has already destroyed them.
  f->window_ = f->fixed_ = nullptr;
  for (Control& c : f->controls_) c = Control{};
  // Clears g_current if it pointed at a widget that no longer exists.
  if (g_current && !GTK_IS_WIDGET(g_current)) g_current = nullptr;
  // A modal form stays owned by runFormWindow, which detaches and frees it itself.
  if (!f->modeless_) return;
  // A modeless form ends with its window; the description goes once the
  // handler that closed it has returned.
  Dialog* d = Dialog::fromHandle(f->handle_);
  if (d) d->detachView();
  // Deletion waits for an idle pass so the handler that destroyed the window can finish using this
  // form.
  g_idle_add(
      [](gpointer p) -> gboolean {
        auto* fw = static_cast<FormWindow*>(p);
        if (Dialog* dd = Dialog::fromHandle(fw->handle_)) shell::dialog_modeless_closed(dd);
        delete fw;
        return G_SOURCE_REMOVE;
      },
      f);
}

// ---- FormView ----

std::string FormWindow::text(size_t i) const {
  // Rich fields read through the factory, entries and buffers directly; check boxes, buttons and
  // lists yield an empty string.
  const Control& c = controls_.at(i);
  if (c.rich && g_rich.read) return g_rich.read(c.field);
  if (c.entry) return gtk_entry_get_text(GTK_ENTRY(c.entry));
  if (c.buffer) return bufferText(c.buffer);
  return {};
}

void FormWindow::setText(size_t i, const std::string& text) {
  Control& c = controls_.at(i);
  updating_ = true;
  // updating_ keeps this write from being reported back to the dialog as a user change.
  if (c.rich && g_rich.write) {
    g_rich.write(c.field, text);
  } else if (c.entry) {
    gtk_entry_set_text(GTK_ENTRY(c.entry), ui::displayText(text).c_str());
  } else if (c.buffer) {
    std::string shown = text;
    // An RTF text is shown as the plain text that the registered RTF_TO_LXM call returns; if it
    // returns nothing or a non-string, the raw text is shown.
    if (c.type == shell::DI_RTF)
      if (auto plain = shell::call_registered("RTF_TO_LXM", {xb::str(text)}); plain && plain->isString())
        shown = plain->asString();
    gtk_text_buffer_set_text(c.buffer, ui::displayText(shown).c_str(), -1);
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(c.buffer, &start);
    // The caret goes to the start so the view opens at the top of the text.
    gtk_text_buffer_place_cursor(c.buffer, &start);
  }
  updating_ = false;
}

bool FormWindow::checked(size_t i) const {
  const Control& c = controls_.at(i);
  // False for any item whose field is not a toggle button.
  return c.field && GTK_IS_TOGGLE_BUTTON(c.field) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c.field));
}

void FormWindow::setChecked(size_t i, bool on) {
  Control& c = controls_.at(i);
  if (!c.field || !GTK_IS_TOGGLE_BUTTON(c.field)) return;
  updating_ = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c.field), on);
  updating_ = false;
}

int FormWindow::selection(size_t i) const {
  const Control& c = controls_.at(i);
  // -1 when the field is not a combo box or nothing is selected.
  return c.field && GTK_IS_COMBO_BOX(c.field) ? gtk_combo_box_get_active(GTK_COMBO_BOX(c.field)) : -1;
}

void FormWindow::selectText(size_t i, std::string_view text) {
  Control& c = controls_.at(i);
  if (!c.field || !GTK_IS_COMBO_BOX(c.field)) return;
  int found = -1;
  // Compares exactly against the raw choices; with no match, found stays -1 and the selection is
  // cleared.
  for (size_t k = 0; k < c.choices.size(); ++k)
    if (c.choices[k] == text) {
      found = int(k);
      break;
    }
  updating_ = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(c.field), found);
  updating_ = false;
}

void FormWindow::setEnabled(size_t i, bool on) {
  Control& c = controls_.at(i);
  if (c.field) gtk_widget_set_sensitive(c.field, on);
  // The label is disabled along with the field, so the prompt greys out too.
  if (c.label) gtk_widget_set_sensitive(c.label, on);
}

bool FormWindow::enabled(size_t i) const {
  const Control& c = controls_.at(i);
  // Only the field is checked; the label's state does not count.
  return c.field && gtk_widget_get_sensitive(c.field);
}

void FormWindow::focus(size_t i, bool selectAll) {
  Control& c = controls_.at(i);
  GtkWidget* target = c.entry ? c.entry : c.field;
  // A read-only text's focus target is the text view inside the scrolled window.
  if (c.buffer) target = gtk_bin_get_child(GTK_BIN(c.field));
  if (!target) return;
  gtk_widget_grab_focus(target);
  if (selectAll && c.entry) gtk_editable_select_region(GTK_EDITABLE(c.entry), 0, -1);
  // A rich field's text is selected too, so that typing replaces what was
  // refused instead of adding to it.
  GtkWidget* view = c.rich && GTK_IS_BIN(c.field) ? gtk_bin_get_child(GTK_BIN(c.field)) : nullptr;
  // Selects from end back to start, the whole text in the rich field's text view.
  if (selectAll && view && GTK_IS_TEXT_VIEW(view)) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(b, &start, &end);
    gtk_text_buffer_select_range(b, &end, &start);
  }
}

int FormWindow::focused() const {
  if (!window_) return -1;
  GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(window_));
  // Walks up from the focus widget, so focus inside a combo box, scrolled window or factory widget
  // maps to its item.
  for (; f; f = gtk_widget_get_parent(f))
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].field == f || controls_[i].entry == f) return int(i);
  return -1;
}

void FormWindow::beep() {
  if (window_) gtk_widget_error_bell(window_);
}

void FormWindow::storePendingEdit(size_t i) {
  // Only record editors made by a factory with storePending keep pending edits; otherwise nothing
  // is stored.
  if (g_record.storePending && controls_.at(i).field) g_record.storePending(controls_[i].field);
}

}  // namespace

// Returns kFormFailed without a window, and kFormCancelled when the dialog vanished or the window
// closed during build. A modeless form returns kFormAccepted as soon as it is shown. A modal form
// returns kFormAccepted only for an accepted OK.
int runFormWindow(Dialog& d, bool modeless) {
  auto form = std::make_unique<FormWindow>(d, modeless);
  if (!form->window()) return xb::kFormFailed;
  // The dialog fills the controls through the FormView calls; its callbacks may already close the
  // form.
  d.build(form.get());
  if (Dialog::fromHandle(d.handle()) != &d || !form->window()) return xb::kFormCancelled;
  if (modeless) {
    // The form opens over the active frame, which becomes the current one
    // (the frame status output and table commands go to) first.
    if (LxFrame* active = frames::active()) frames::setCurrent(active);
    if (GtkWindow* owner = ui::activeToplevel()) gtk_window_set_transient_for(GTK_WINDOW(form->window()), owner);
    form->show();
    // Ownership passes to the window: onDestroy schedules the deletion.
    FormWindow* f = form.release();  // lives until its window goes
    GtkWidget* w = f->window();
    // Handles only key presses aimed at this form's own GdkWindow, and only while the form still
    // has its window.
    int id = ui::addModelessFilter([f, w](GdkEvent* e) {
      if (e->type != GDK_KEY_PRESS || !f->window() || e->key.window != gtk_widget_get_window(w)) return false;
      return f->handleKey(&e->key);
    });
    // The filter is removed when the window drops this data, so it ends with the window.
    g_object_set_data_full(G_OBJECT(w), "lx-modeless-filter", GINT_TO_POINTER(id),
                           [](gpointer p) { ui::removeModelessFilter(GPOINTER_TO_INT(p)); });
    return xb::kFormAccepted;
  }
  form->show();
  GtkWidget* previous = g_current;
  g_current = form->window();
  // g_current names this window for the length of the nested run.
  int response = ui::runDialog(GTK_DIALOG(form->window()));
  g_current = previous;
  // Detached before the unique_ptr frees the form on return, so the dialog keeps no pointer to it.
  d.detachView();
  // A close request or Esc is Cancel.
  return response == xb::kFormAccepted ? xb::kFormAccepted : xb::kFormCancelled;
}

const std::string& dialogFont() {
  // Runs once until dialogFontsFree clears g_font. The CSS size is the point size cut to a whole
  // number, so 13.5 becomes 13.
  if (g_font.empty()) {
    g_font = desktopFont(&g_fontPoints);
    g_fontCss = gtk_css_provider_new();
    std::string css = "#" + std::string(kFormName) + ", #" + kFormName + " * { font-family: \"" + g_font +
                      "\"; font-size: " + std::to_string(int(g_fontPoints)) + "pt; }";
    gtk_css_provider_load_from_data(g_fontCss, css.c_str(), -1, nullptr);
    // Added for the whole screen at application priority, but the selector limits it to form
    // windows.
    if (GdkScreen* s = gdk_screen_get_default())
      gtk_style_context_add_provider_for_screen(s, GTK_STYLE_PROVIDER(g_fontCss), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  return g_font;
}

void dialogFontsFree() {
  // Removes the screen-wide rule; the next dialogFont call measures the desktop font again and
  // reinstalls it.
  if (g_fontCss) {
    if (GdkScreen* s = gdk_screen_get_default())
      gtk_style_context_remove_provider_for_screen(s, GTK_STYLE_PROVIDER(g_fontCss));
    g_object_unref(g_fontCss);
    g_fontCss = nullptr;
  }
  g_font.clear();
}

bool formsTextMode() { return g_textMode; }
void setFormsTextMode(bool on) { g_textMode = on; }
void setRichFieldFactory(FormFieldFactory f) { g_rich = std::move(f); }
void setRecordEditorFactory(FormFieldFactory f) { g_record = std::move(f); }
const FormFieldFactory& richFieldFactory() { return g_rich; }
// Null outside a modal form run.
GtkWidget* currentFormWindow() { return g_current; }

void installFormHooks() {
  // After a modal run the active frame refreshes, checks that its table is
  // still open and takes the focus back, unless the focus was stolen on
  // purpose (the rich-edit layer's mark).
  static ui::WindowRef active;
  // These statics link the two hooks: beforeModal records the active frame and the stolen mark,
  // and afterModal reads them.
  static bool stolen = false;
  // Records the active frame by reference, and whether its focus widget carries the
  // "focus_is_stolen" mark.
  shell::dialog_hooks().beforeModal = [] {
    LxFrame* f = frames::active();
    active = f ? f->ref() : ui::WindowRef();
    stolen = false;
    if (f && f->widget())
      if (GtkWidget* w = gtk_window_get_focus(GTK_WINDOW(f->widget())))
        stolen = g_object_get_data(G_OBJECT(w), "focus_is_stolen") != nullptr;
  };
  shell::dialog_hooks().afterModal = [] {
    if (stolen) return;
    ui::WindowRef ref = active;
    {
      // The code that ran the form goes on in its work areas once the
      // refresh is done: the views reach other tables as under the form.
      ui::NestedLoop nested(true);
      // The refresh message and pending events are handled inside a nested loop before the frame
      // is checked.
      ui::send(ref, ui::kMsgAppRefresh, 0, 0);
      ui::dispatchPending();
    }
    // Null when the frame is gone or the window is not an LxFrame; then, as for a destroyed frame
    // or one failing frameCheckUsed, it is not presented.
    auto frame = std::dynamic_pointer_cast<LxFrame>(ref.lock());
    if (!frame || frame->destroyed() || !frameCheckUsed(*frame)) return;
    if (frame->widget()) gtk_window_present(GTK_WINDOW(frame->widget()));
  };
}

}  // namespace lexmere::gui
