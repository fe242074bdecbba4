/*
 * Shows a MorphoWizard in a modeless window and forwards the user's actions to it. open starts the
 * wizard and then build creates the title line, the three list boxes and the Back, Next and Save
 * buttons once. fillList rebuilds one list's rows from the wizard, and showStage applies the
 * wizard's current stage: visibility, sensitivity, captions and focus. Row selections, double
 * clicks, buttons, Esc and Enter (through a modeless key filter) and the close box each call the
 * wizard and then refresh. filling_ keeps selections made while rows are rebuilt from reaching the
 * wizard.
 */
#include "lang/gui/morpho_wizard_window.h"

#include <algorithm>

#include "dbwin/markup_draw.h"
#include "lang/gui/morpho_windows.h"
#include "lang/morpho_lookup.h"
#include "shell/cfg_slots.h"
#include "shell/gui/frame.h"
#include "shell/gui/menu_bar.h"
#include "ui/colors.h"
#include "ui/event_loop.h"
#include "ui/message_box.h"

namespace lang::gui {

namespace {

constexpr int kLineHeight = 20;  // the title line and the buttons
constexpr int kButtonGap = 10;
// Object-data keys: the control id on lists and buttons, and the row text on each row's drawing
// area.
constexpr const char* kIdKey = "lx-control-id";
constexpr const char* kRowTextKey = "lx-row-text";

// The work area of the monitor showing `near`, else the primary or first monitor; 800x600 at 0,0
// when there is no display or monitor.
GdkRectangle desktopArea(GtkWidget* near) {
  GdkRectangle r{0, 0, 800, 600};
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return r;
  GdkWindow* w = near ? gtk_widget_get_window(near) : nullptr;
  GdkMonitor* m = w ? gdk_display_get_monitor_at_window(display, w) : gdk_display_get_primary_monitor(display);
  if (!m) m = gdk_display_get_monitor(display, 0);
  if (m) gdk_monitor_get_workarea(m, &r);
  return r;
}

// A row of a choice list: its marked-up text in the list colours, 5 and 6
// when selected, else 1 and 2.
gboolean drawRow(GtkWidget* area, cairo_t* cr, gpointer) {
  // The text is a copy owned by the drawing area, freed with it (see fillList).
  const auto* text = static_cast<const LegacyText*>(g_object_get_data(G_OBJECT(area), kRowTextKey));
  GtkWidget* row = gtk_widget_get_parent(area);
  // The drawing area's parent is its list-box row, whose selection picks the colours.
  const bool selected = GTK_IS_LIST_BOX_ROW(row) && gtk_list_box_row_is_selected(GTK_LIST_BOX_ROW(row));
  lexmere::dbwin::MarkupDevice dev;
  dev.cr = cr;
  dev.text_color = ui::guiColor(selected ? 5 : 1);
  dev.background = ui::guiColor(selected ? 6 : 2);
  const lexmere::dbwin::MarkupRect rect{0, 0, gtk_widget_get_allocated_width(area),
                                        gtk_widget_get_allocated_height(area)};
  lexmere::dbwin::markup_draw_text(dev, text ? *text : LegacyText(), rect, 0, 10);
  return TRUE;
}

}  // namespace

// Example: a 1200x900 area at 0,0 with 10 rows of 24 gives width 800 and x 200. The wanted height
// is 13*24 = 312, under the 600 limit, so y is (900-312)/2 = 294.
GdkRectangle morphoWizardPlace(const GdkRectangle& desktop, size_t rows, int rowHeight) {
  GdkRectangle r;
  r.width = desktop.width * 2 / 3;
  r.x = desktop.x + desktop.width / 6;
  const long wanted = (long(rows) + 3) * rowHeight;
  r.height = int(std::min<long>(wanted, desktop.height * 2 / 3));
  r.y = desktop.y + (desktop.height - r.height) / 2;
  return r;
}

std::shared_ptr<MorphoWizardWindow> MorphoWizardWindow::open(LegacyText word, lexmere::gui::LxFrame* owner) {
  auto w = ui::createWindow<MorphoWizardWindow>(std::move(word), owner);
  // The wizard is opened before build because build sizes the window from list 0 and fills it.
  w->wizard_.open();
  w->build();
  return w;
}

MorphoWizardWindow::MorphoWizardWindow(LegacyText word, lexmere::gui::LxFrame* owner)
    : ui::Window(kMorphoWizardClass),
      wizard_(word, grammarStageServices(
                        word,
                        [this](LegacyView report) {
                          // The owner is looked up only when a report arrives; a destroyed or
                          // missing frame gives null.
                          auto frame = std::dynamic_pointer_cast<lexmere::gui::LxFrame>(owner_.lock());
                          morpho_show_result(frame && !frame->destroyed() ? frame.get() : nullptr, report);
                        },
                        [](const char* text, const char* title) { ui::messageBox(text, title); })),
      owner_(owner ? owner->ref() : ui::WindowRef()) {
  attach(gtk_window_new(GTK_WINDOW_TOPLEVEL));
}

int MorphoWizardWindow::rowHeight() const {
  // Twice the configured maximum font size; a size outside 1-199 counts as 12, giving 24.
  const long size = lexmere::shell::cfg_get_int(lexmere::shell::CFG_FONTSIZEMAX);
  return 2 * int(size > 0 && size < 200 ? size : 12);
}

GtkWidget* MorphoWizardWindow::control(int id) const {
  // List ids are kFirstList to kFirstList+2; button ids run from kBack to kSave in build's order.
  // Any other id gives null.
  if (id >= MorphoWizard::kFirstList && id < MorphoWizard::kFirstList + 3) return lists_[id - MorphoWizard::kFirstList];
  if (id >= MorphoWizard::kBack && id <= MorphoWizard::kSave) return buttons_[id - MorphoWizard::kBack];
  return nullptr;
}

void MorphoWizardWindow::build() {
  GtkWindow* window = GTK_WINDOW(widget());
  gtk_window_set_title(window, kMorphoWizardTitle);
  auto owner = std::dynamic_pointer_cast<lexmere::gui::LxFrame>(owner_.lock());
  if (owner && owner->widget()) gtk_window_set_transient_for(window, GTK_WINDOW(owner->widget()));
  // The height is planned from the number of rows in the first list.
  const GdkRectangle place =
      morphoWizardPlace(desktopArea(owner ? owner->widget() : nullptr), wizard_.list(0).size(), rowHeight());
  gtk_window_set_default_size(window, place.width, place.height);
  gtk_window_move(window, place.x, place.y);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The title line: centred and sunken across the top.
  GtkWidget* sunken = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(sunken), GTK_SHADOW_IN);
  titleLabel_ = gtk_label_new(nullptr);
  gtk_container_add(GTK_CONTAINER(sunken), titleLabel_);
  gtk_widget_set_size_request(sunken, -1, kLineHeight);
  gtk_box_pack_start(GTK_BOX(column), sunken, FALSE, FALSE, 0);

  // Each list keeps its third of the width, shown or not.
  GtkWidget* thirds = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_set_homogeneous(GTK_BOX(thirds), TRUE);
  for (int i = 0; i < 3; ++i) {
    // The holder stays when its scroller is hidden, so each list keeps its third.
    GtkWidget* holder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    scrollers_[i] = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrollers_[i]), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    lists_[i] = gtk_list_box_new();
    // Browse mode keeps a row selected; activation needs a double click or Enter.
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(lists_[i]), GTK_SELECTION_BROWSE);
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(lists_[i]), FALSE);
    g_object_set_data(G_OBJECT(lists_[i]), kIdKey, GINT_TO_POINTER(MorphoWizard::kFirstList + i));
    // "lx-list" holds the 0-based index the row handler passes to the wizard.
    g_object_set_data(G_OBJECT(lists_[i]), "lx-list", GINT_TO_POINTER(i));
    g_signal_connect(lists_[i], "row-selected", G_CALLBACK(+[](GtkListBox* box, GtkListBoxRow* row, gpointer self) {
                       auto* w = static_cast<MorphoWizardWindow*>(self);
                       // Ignored while fillList selects a row itself, and when the selection is
                       // cleared.
                       if (w->filling_ || !row) return;
                       const int i = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "lx-list"));
                       w->wizard_.select(i, gtk_list_box_row_get_index(row));
                       // Redrawn so both the old and the new selected row repaint in their
                       // colours.
                       gtk_widget_queue_draw(GTK_WIDGET(box));
                     }),
                     this);
    g_signal_connect(lists_[i], "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow*, gpointer self) {
                       static_cast<MorphoWizardWindow*>(self)->next();
                     }),
                     this);
    gtk_container_add(GTK_CONTAINER(scrollers_[i]), lists_[i]);
    gtk_box_pack_start(GTK_BOX(holder), scrollers_[i], TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(thirds), holder, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(column), thirds, TRUE, TRUE, 0);

  // The buttons share the bottom line in halves, or in thirds with Save.
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kButtonGap);
  gtk_box_set_homogeneous(GTK_BOX(line), TRUE);
  const char* captions[] = {"<< &Back", "&Next >>", "&Save"};
  for (int i = 0; i < 3; ++i) {
    // mnemonicOf turns the "&" captions into GTK mnemonics.
    buttons_[i] = gtk_button_new_with_mnemonic(lexmere::gui::mnemonicOf(captions[i]).c_str());
    gtk_widget_set_size_request(buttons_[i], -1, kLineHeight);
    g_object_set_data(G_OBJECT(buttons_[i]), kIdKey, GINT_TO_POINTER(MorphoWizard::kBack + i));
    g_signal_connect(buttons_[i], "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
                       auto* w = static_cast<MorphoWizardWindow*>(self);
                       switch (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), kIdKey))) {
                         case MorphoWizard::kBack: w->back(); break;
                         case MorphoWizard::kNext: w->next(); break;
                         case MorphoWizard::kSave: w->save(); break;
                       }
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(line), buttons_[i], TRUE, TRUE, 0);
  }
  // Next is the default button.
  gtk_widget_set_can_default(buttons_[1], TRUE);
  gtk_window_set_default(window, buttons_[1]);
  gtk_box_pack_end(GTK_BOX(column), line, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);

  // TRUE stops GTK from destroying the window itself; close() does that and raises the owner.
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<MorphoWizardWindow*>(self)->close();
                     return TRUE;
                   }),
                   this);
  // Esc and Enter reach the wizard from the message loop's modeless list,
  // before the focused control sees them.
  ui::WindowRef self = ref();
  // The filter holds a weak reference, so after the window is gone it declines every event. It
  // takes only key presses whose toplevel is this window.
  filterId_ = ui::addModelessFilter([self](GdkEvent* e) {
    if (e->type != GDK_KEY_PRESS || !e->key.window) return false;
    auto w = std::static_pointer_cast<MorphoWizardWindow>(self.lock());
    if (!w || w->destroyed() || gdk_window_get_toplevel(e->key.window) != gtk_widget_get_window(w->widget()))
      return false;
    return w->handleKey(e->key);
  });

  // Everything is shown before showStage, which then hides the lists and the Save button the stage
  // does not use; show_all after it would undo that.
  gtk_widget_show_all(widget());
  fillList(0);
  showStage();
}

void MorphoWizardWindow::fillList(int i) {
  filling_ = true;
  GtkListBox* box = GTK_LIST_BOX(lists_[i]);
  GList* rows = gtk_container_get_children(GTK_CONTAINER(box));
  // The old rows are destroyed, freeing their text copies.
  for (GList* l = rows; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(rows);
  for (const LegacyText& text : wizard_.list(i)) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, -1, rowHeight());
    g_object_set_data_full(G_OBJECT(area), kRowTextKey, new LegacyText(text),
                           [](gpointer p) { delete static_cast<LegacyText*>(p); });
    g_signal_connect(area, "draw", G_CALLBACK(drawRow), nullptr);
    gtk_list_box_insert(box, area, -1);
  }
  gtk_widget_show_all(lists_[i]);
  // The wizard's selection is restored while filling_ is still set, so it is not sent back to the
  // wizard.
  if (GtkListBoxRow* row = gtk_list_box_get_row_at_index(box, wizard_.selection(i)))
    gtk_list_box_select_row(box, row);
  filling_ = false;
}

void MorphoWizardWindow::showStage() {
  const int stage = wizard_.stage();
  for (int i = 0; i < 3; ++i) {
    gtk_widget_set_visible(scrollers_[i], wizard_.listShown(i));
    gtk_widget_set_sensitive(lists_[i], wizard_.listEnabled(i));
  }
  gtk_label_set_text(GTK_LABEL(titleLabel_), wizard_.title());
  gtk_button_set_label(GTK_BUTTON(buttons_[1]), lexmere::gui::mnemonicOf(wizard_.nextCaption()).c_str());
  gtk_widget_set_sensitive(buttons_[0], wizard_.backEnabled());
  gtk_widget_set_visible(buttons_[2], wizard_.saveShown());
  // Focus goes to the selected row of the current stage's list, else to the list itself.
  GtkListBox* current = GTK_LIST_BOX(lists_[stage]);
  if (GtkListBoxRow* row = gtk_list_box_get_selected_row(current)) gtk_widget_grab_focus(GTK_WIDGET(row));
  else gtk_widget_grab_focus(lists_[stage]);
}

void MorphoWizardWindow::next() {
  if (destroyed()) return;
  // A list is refilled only when the stage really changed.
  const int before = wizard_.stage();
  wizard_.next();
  if (destroyed()) return;  // closed while the report or a message was up
  if (wizard_.stage() != before) fillList(wizard_.stage());
  showStage();
}

void MorphoWizardWindow::back() {
  if (destroyed()) return;
  const int leaving = wizard_.stage();
  wizard_.back();
  if (leaving != wizard_.stage()) fillList(leaving);  // the wizard forgot its choices
  showStage();
}

// When the wizard's cancel answers true the window closes; otherwise it stepped back, and the list
// it left is rebuilt.
void MorphoWizardWindow::cancel() {
  if (destroyed()) return;
  const int leaving = wizard_.stage();
  if (wizard_.cancel()) {
    close();
    return;
  }
  fillList(leaving);
  showStage();
}

void MorphoWizardWindow::save() {
  // Save does nothing unless the current stage shows the button.
  if (destroyed() || !wizard_.saveShown()) return;
  wizard_.save();
  close();
}

// true means the key was used here and the focused control does not see it.
bool MorphoWizardWindow::handleKey(const GdkEventKey& key) {
  switch (key.keyval) {
    case GDK_KEY_Escape: cancel(); return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: {
      // A focused button takes its own Enter.
      GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget()));
      if (focus && GTK_IS_BUTTON(focus)) return false;
      next();
      return true;
    }
    default: return false;
  }
}

void MorphoWizardWindow::close() {
  if (destroyed()) return;
  // The owner is taken before destroy() so it can still be raised after this window is gone.
  auto owner = owner_.lock();
  destroy();
  if (owner && !owner->destroyed() && owner->widget()) gtk_window_present(GTK_WINDOW(owner->widget()));
}

void MorphoWizardWindow::onDestroy() {
  // Zeroed so a second call does not remove the filter again.
  if (filterId_) ui::removeModelessFilter(filterId_);
  filterId_ = 0;
}

}  // namespace lang::gui
