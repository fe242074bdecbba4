/*
 * Runs a frame's character-input band: a combo box whose entry takes a typed reading or code and
 * whose list offers candidate characters, next to a list of keyboard layouts and CJK modes. Bands
 * are tracked in a static list of weak references, through which a modeless key filter sends plain
 * keys to the band whose field has the focus. Choosing a candidate types it into the target
 * rich-edit control in the current CJK font and counts it in a shared frequency list. The quiet_
 * flag is set around every change the band makes to its own widgets, so the signal handlers act
 * only on the user's changes.
 */
#include "text/gui/input_band.h"

#include <algorithm>
#include <functional>

#include "shell/bridge_wrappers.h"
#include "shell/gui/frame.h"
#include "shell/keyboard_layouts.h"
#include "text/encoding_registry.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/gui/rich_edit_impl.h"
#include "text/ime_candidates.h"
#include "ui/event_loop.h"
#include "ui/keys.h"

namespace lexmere::textgui {

namespace {

constexpr int kModeListWidth = 65;
constexpr int kFieldGap = 68;  // the field ends this far from the band's right edge
// The list shows this many candidate cells per row, which is the field's width divided by the cell
// size.
constexpr int kCandidateColumns = (kImeWidth - kFieldGap) / kImeCandidateSize;
// Typed text is capped at this length both in the entry and wherever it is read.
constexpr size_t kTypedMax = 1024;
// CJK modes 1 to 7 are listed, and F1 to F7 pick them.
constexpr int kCjkModesListed = 7;

// Each candidate row holds its UTF-8 text, which the cells show, and its code point.
enum Column { COL_TEXT, COL_CODE, COL_COUNT };

std::vector<std::weak_ptr<InputBand>>& bands() {
  static std::vector<std::weak_ptr<InputBand>> all;
  // Each call first drops bands that are gone or destroyed, so callers only ever iterate live
  // ones.
  std::erase_if(all, [](const std::weak_ptr<InputBand>& b) {
    auto p = b.lock();
    return !p || p->destroyed();
  });
  return all;
}

// The frequency list: {key, count} pairs, most frequent first, kept for the
// program's life.
xb::Item& frequencies() {
  static xb::Item list = xb::Item::array();
  return list;
}

std::string utf8Of(char32_t c) {
  char buf[8];
  // g_unichar_to_utf8 writes at most 6 bytes and returns their count, so the 8-byte buffer is
  // enough.
  return std::string(buf, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), buf)));
}

int currentCjkFont() { return text::encoding_font_index_by_mode(shell::kbd_cjk_mode()); }

// The band whose field has the focus in the window of a key event.
InputBand* bandWithFocusedField(const GdkEventKey& e) {
  gpointer data = nullptr;
  // The widget comes from the event window's user data; its top-level window's focus widget is
  // then compared with each band's entry.
  gdk_window_get_user_data(e.window, &data);
  if (!data || !GTK_IS_WIDGET(data)) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(data));
  if (!GTK_IS_WINDOW(top)) return nullptr;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
  if (!focus) return nullptr;
  for (auto& b : bands())
    if (auto p = b.lock(); p && GTK_WIDGET(p->fieldEntry()) == focus) return p.get();
  return nullptr;
}

// Keys typed in a band's field go to the field before the frame's key
// tables see them; Ctrl and Alt combinations and Tab stay with the frame.
bool fieldKeyFilter(GdkEvent* e) {
  if (e->type != GDK_KEY_PRESS) return false;
  InputBand* band = bandWithFocusedField(e->key);
  if (!band) return false;
  const int key = ui::virtualKeyOf(&e->key);
  const unsigned mask = ui::modifierMaskOf(&e->key);
  // This reference keeps the band alive through fieldKey and the forwarding, either of which can
  // destroy it.
  auto keep = band->shared_from_this();
  if (band->fieldKey(key, mask)) return true;
  if ((mask & (ui::kModCtrl | ui::kModAlt)) || key == ui::VK_TAB || band->destroyed()) return false;
  // Plain keys the band does not take itself go straight to the entry and are consumed.
  gtk_widget_event(GTK_WIDGET(band->fieldEntry()), e);
  return true;
}

}  // namespace

std::shared_ptr<InputBand> InputBand::create(gui::LxFrame& frame) {
  auto band = ui::createWindow<InputBand>(frame);
  // The band is registered so that of() and the key filter can find it.
  bands().push_back(band);
  return band;
}

InputBand* InputBand::of(gui::LxFrame& frame) {
  for (auto& b : bands())
    if (auto p = b.lock(); p && p->frame_.lock().get() == &frame) return p.get();
  return nullptr;
}

InputBand::InputBand(gui::LxFrame& frame) : ui::Window(kInputBandClass), frame_(frame.ref()) {
  // The spacing is kFieldGap - kModeListWidth, that is 3 pixels. Together with the field's
  // kImeWidth - 68 and the mode list's 65, it fills kImeWidth exactly.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kFieldGap - kModeListWidth);
  gtk_widget_set_size_request(box, kImeWidth, -1);
  attach(box);

  store_ = gtk_list_store_new(COL_COUNT, G_TYPE_STRING, G_TYPE_UINT);
  field_ = GTK_COMBO_BOX(gtk_combo_box_new_with_model_and_entry(GTK_TREE_MODEL(store_)));
  gtk_combo_box_set_entry_text_column(field_, COL_TEXT);
  gtk_combo_box_set_wrap_width(field_, kCandidateColumns);
  gtk_widget_set_size_request(GTK_WIDGET(field_), kImeWidth - kFieldGap, -1);
  GtkEntry* entry = fieldEntry();
  gtk_entry_set_max_length(entry, static_cast<int>(kTypedMax));
  gtk_entry_set_width_chars(entry, 1);
  // The field's own face is a fixed-pitch one.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "entry { font-family: monospace; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(entry)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(field_));
  // Every cell of the list is a square kImeCandidateSize wide.
  for (GList* c = cells; c; c = c->next) gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(c->data), kImeCandidateSize, kImeCandidateSize);
  g_list_free(cells);

  modes_ = GTK_COMBO_BOX_TEXT(gtk_combo_box_text_new());
  gtk_widget_set_size_request(GTK_WIDGET(modes_), kModeListWidth, -1);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(field_), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(modes_), FALSE, FALSE, 0);
  fillModeList();
  selectMode(false);

  // Opening the list fills it: by its button or by the key (Alt+Down). The
  // list is empty until then, and GTK would grey out the button of an empty
  // list, so that the mouse could never open it; nor may the click take the
  // focus from the field before the list shows, which would stop the band.
  gtk_combo_box_set_button_sensitivity(field_, GTK_SENSITIVITY_ON);
  gtk_widget_set_focus_on_click(GTK_WIDGET(field_), FALSE);
  if (GtkWidget* button = listButton()) {
    gtk_widget_set_focus_on_click(button, FALSE);
    // The combo box's own press handler opens the list and stops the
    // press there: the list is filled on the event that comes before it.
    g_signal_connect(button, "event", G_CALLBACK(onOpenButton), this);
  }
  g_signal_connect(field_, "popup", G_CALLBACK(onOpenKey), this);
  g_signal_connect(field_, "changed", G_CALLBACK(onFieldChanged), this);
  g_signal_connect(entry, "changed", G_CALLBACK(onEntryChanged), this);
  g_signal_connect(entry, "focus-in-event", G_CALLBACK(onFieldFocusIn), this);
  g_signal_connect(entry, "focus-out-event", G_CALLBACK(onFieldFocusOut), this);
  g_signal_connect(modes_, "focus-in-event", G_CALLBACK(onFieldFocusIn), this);
  g_signal_connect(modes_, "changed", G_CALLBACK(onModeChanged), this);
  // The field stays greyed out until activate(), and its sensitivity is what active() reports.
  gtk_widget_set_sensitive(GTK_WIDGET(field_), FALSE);
  gtk_widget_show_all(box);
}

GtkWidget* InputBand::listButton() const {
  // The combo box keeps its button inside a box of its own.
  GtkWidget* found = nullptr;
  // The search goes depth first through all children, internal ones included, until the first
  // toggle button. The std::function is passed as user data so the C callback can recurse.
  std::function<void(GtkWidget*)> search = [&](GtkWidget* w) {
    if (found) return;
    if (GTK_IS_TOGGLE_BUTTON(w)) {
      found = w;
      return;
    }
    if (GTK_IS_CONTAINER(w))
      gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* c, gpointer f) {
        (*static_cast<std::function<void(GtkWidget*)>*>(f))(c);
      }, &search);
  };
  gtk_container_forall(GTK_CONTAINER(field_), [](GtkWidget* c, gpointer f) {
    (*static_cast<std::function<void(GtkWidget*)>*>(f))(c);
  }, &search);
  return found;
}

void InputBand::onDestroy() {
  // Drops the band's own reference, the one taken by gtk_list_store_new.
  if (store_) g_object_unref(store_);
  store_ = nullptr;
}

GtkEntry* InputBand::fieldEntry() const { return GTK_ENTRY(gtk_bin_get_child(GTK_BIN(field_))); }

std::string InputBand::fieldText() const { return destroyed() ? std::string() : gtk_entry_get_text(fieldEntry()); }

RichEdit* InputBand::target() const {
  auto t = target_.lock();
  // Returns null when the target has been freed or destroyed.
  return t && !t->destroyed() ? static_cast<RichEdit*>(t.get()) : nullptr;
}

void InputBand::setTarget(RichEdit* control) { target_ = control ? control->ref() : ui::WindowRef(); }

bool InputBand::active() const { return !destroyed() && gtk_widget_get_sensitive(GTK_WIDGET(field_)); }

ui::Result InputBand::handleMessage(unsigned msg, ui::WParam, ui::LParam l) {
  switch (msg) {
    // Moving the focus to the target ends the band's input through stop().
    case kMsgImeFocusTarget: stop(); return 0;
    case kMsgImeSetTarget: setTarget(reinterpret_cast<RichEdit*>(l)); return 0;
    case kMsgImeStart: activate(); return 0;
    default: return ui::kNotHandled;
  }
}

void InputBand::fillModeList() {
  // quiet_ keeps onModeChanged from selecting layouts while the list is rebuilt.
  quiet_ = true;
  gtk_combo_box_text_remove_all(modes_);
  // Only layout and state pairs that have a label are listed, followed by CJK 1 to 7.
  for (int layer = 0; layer < shell::kKbdLayouts; ++layer)
    for (int state = 0; state < shell::kKbdStates; ++state)
      if (std::string label = shell::kbd_layout_label(state, layer); !label.empty())
        gtk_combo_box_text_append_text(modes_, label.c_str());
  for (int mode = 1; mode <= kCjkModesListed; ++mode)
    gtk_combo_box_text_append_text(modes_, ("CJK " + std::to_string(mode)).c_str());
  quiet_ = false;
}

void InputBand::selectMode(bool cjk) {
  if (destroyed()) return;
  const std::string label = shell::kbd_current_label(cjk);
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(modes_));
  GtkTreeIter it;
  int index = -1;
  // Finds the row whose text equals the label of the layout in force. If there is none, index -1
  // leaves no row selected.
  for (int i = 0; gtk_tree_model_iter_nth_child(model, &it, nullptr, i); ++i) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &it, 0, &text, -1);
    const bool same = text && label == text;
    g_free(text);
    if (same) {
      index = i;
      break;
    }
  }
  quiet_ = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(modes_), index);
  quiet_ = false;
}

void InputBand::activate() {
  if (destroyed()) return;
  // With no live target, the rich-edit control focused last becomes the target.
  if (!target()) setTarget(reLastFocused());
  quiet_ = true;
  gtk_widget_set_sensitive(GTK_WIDGET(field_), TRUE);
  // The field is emptied under quiet_, so onEntryChanged ignores it.
  gtk_entry_set_text(fieldEntry(), "");
  quiet_ = false;
  gtk_widget_grab_focus(GTK_WIDGET(fieldEntry()));
  selectMode(true);
}

void InputBand::focusTarget() {
  RichEdit* t = target();
  if (!t) return;
  gtk_widget_grab_focus(GTK_WIDGET(t->view()));
  // The selection again, so that the caret is in view.
  auto [start, end] = t->selection();
  t->setSelection(start, end);
  gtk_text_view_scroll_mark_onscreen(t->view(), gtk_text_buffer_get_insert(t->buffer()));
}

void InputBand::stop() {
  // Giving the target the focus takes it from the field: one stop.
  if (destroyed() || stopping_) return;
  stopping_ = true;
  // This reference keeps the band alive while focusTarget() runs focus handlers that may destroy
  // it.
  auto keep = shared_from_this();
  selectMode(false);
  focusTarget();
  // If those handlers destroyed the band, its widgets are not touched again.
  if (destroyed()) return;
  gtk_widget_set_sensitive(GTK_WIDGET(field_), FALSE);
  stopping_ = false;
}

void InputBand::clearCandidates() {
  quiet_ = true;
  // This runs under quiet_, so clearing the active row and the rows does not reach onFieldChanged
  // as a choice.
  gtk_combo_box_set_active(field_, -1);
  gtk_list_store_clear(store_);
  quiet_ = false;
  candidates_.clear();
}

void InputBand::fillCandidates() {
  if (destroyed()) return;
  const std::string typed = fieldText().substr(0, kTypedMax);
  const int mode = shell::kbd_cjk_mode();
  // The mode and the typed text are kept, and typed_ is put back into the field after a choice
  // from the list.
  filledMode_ = mode;
  const text::encoding_font* font = text::encoding_find_font_by_mode(mode);
  // A mode with no font of its own uses font 0.
  if (!font) font = text::encoding_font_get(0);
  clearCandidates();
  typed_ = typed;
  // There are three cases. Text naming a code point gives that one character, other text gives the
  // characters of its reading in this mode, and an empty field gives the most frequent characters.
  if (auto code = text::ime_typed_code_point(typed)) {
    candidates_.push_back(*code);
  } else if (!typed.empty()) {
    candidates_ = text::ime_reading_characters(shell::prg_pinyin2string(typed, mode), mode);
  } else {
    candidates_ = text::ime_frequency_characters(shell::prg_freqArr2string(frequencies()));
  }
  // The candidates in the mode's face.
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(field_));
  for (GList* c = cells; c; c = c->next)
    if (GTK_IS_CELL_RENDERER_TEXT(c->data))
      g_object_set(c->data, "family", font ? font->name.c_str() : nullptr, "family-set", font != nullptr, nullptr);
  g_list_free(cells);
  quiet_ = true;
  for (char32_t c : candidates_) {
    const std::string s = utf8Of(c);
    gtk_list_store_insert_with_values(store_, nullptr, -1, COL_TEXT, s.c_str(), COL_CODE, static_cast<guint>(c), -1);
  }
  // No candidate is made the active one: the list reports no choice of
  // the active item, and the field would show it instead of the reading.
  // Enter in the field takes the first.
  quiet_ = false;
}

void InputBand::choose(bool fromText) {
  if (destroyed()) return;
  auto keep = shared_from_this();
  std::optional<char32_t> chosen;
  // Enter in the field takes the code point typed, or else the first character of the reading. A
  // choice from the list takes the active row's character, checked against the candidate count.
  if (fromText) {
    const std::string typed = fieldText().substr(0, kTypedMax);
    chosen = text::ime_typed_code_point(typed);
    if (!chosen && !typed.empty()) {
      const int mode = shell::kbd_cjk_mode();
      std::vector<char32_t> found = text::ime_reading_characters(shell::prg_pinyin2string(typed, mode), mode);
      if (!found.empty()) chosen = found.front();
    }
  } else {
    const int i = gtk_combo_box_get_active(field_);
    if (i >= 0 && static_cast<size_t>(i) < candidates_.size()) chosen = candidates_[static_cast<size_t>(i)];
  }
  // Inserting can move the focus and destroy the band, so the band is checked again after each
  // step.
  if (destroyed()) return;
  if (chosen) insertChar(*chosen);
  if (destroyed()) return;
  clearCandidates();
  if (!fromText) {
    // The list put the candidate into the field: the reading comes back.
    quiet_ = true;
    gtk_entry_set_text(fieldEntry(), typed_.c_str());
    // Position -1 puts the caret at the end of the restored reading.
    gtk_editable_set_position(GTK_EDITABLE(fieldEntry()), -1);
    quiet_ = false;
  }
}

void InputBand::insertChar(char32_t c) {
  RichEdit* last = reLastFocused();
  // A control focused since the target was set becomes the new target and gets the focus back.
  if (last && last != target()) {
    setTarget(last);
    gtk_widget_grab_focus(GTK_WIDGET(last->view()));
  }
  RichEdit* t = target();
  // Code 0 is never typed and never counted.
  if (!t || c == 0) return;
  // re_send_char: the font first, then the character.
  t->setTypingFont(currentCjkFont());
  t->typeChar(c);
  // Only characters that are actually typed raise their count in the frequency list.
  shell::prg_freqArrAdd(frequencies(), text::ime_frequency_key(c));
}

void InputBand::showInfo(const std::string& text) {
  // Status lines show in the field only while the band is not taking input, so they never replace
  // what the user is typing.
  if (destroyed() || active()) return;
  quiet_ = true;
  gtk_entry_set_text(fieldEntry(), text.c_str());
  quiet_ = false;
}

bool InputBand::fieldKey(int key, unsigned mask) {
  // Ctrl and Alt combinations are left to the frame.
  if (destroyed() || (mask & (ui::kModCtrl | ui::kModAlt))) return false;
  gboolean shown = FALSE;
  g_object_get(field_, "popup-shown", &shown, nullptr);
  if (key == ui::VK_RETURN) {
    // While the list is shown, Enter is consumed here without a choice being made from the text.
    if (!shown) choose(true);
    return true;
  }
  if (key == ui::VK_ESCAPE) {
    stop();
    return true;
  }
  for (int mode = 1; mode <= kCjkModesListed; ++mode) {
    // F1 to F7 pick CJK modes 1 to 7, so F3 sets mode 3. An open list belongs to the previous
    // mode, so it is closed.
    if (key != ui::vkF(mode)) continue;
    shell::kbd_set_cjk_mode(mode);
    selectMode(true);
    if (shown) gtk_combo_box_popdown(field_);
    return true;
  }
  return false;
}

gboolean InputBand::onOpenButton(GtkWidget*, GdkEvent* event, gpointer self) {
  // The primary press fills the list before the combo box's own handler opens it. Returning FALSE
  // lets the press go on to that handler.
  if (event->type == GDK_BUTTON_PRESS && event->button.button == GDK_BUTTON_PRIMARY)
    static_cast<InputBand*>(self)->fillCandidates();
  return FALSE;
}

// The combo box's popup keybinding signal, such as Alt+Down, also fills the list.
void InputBand::onOpenKey(GtkComboBox*, gpointer self) { static_cast<InputBand*>(self)->fillCandidates(); }

void InputBand::onFieldChanged(GtkComboBox* combo, gpointer self) {
  auto* band = static_cast<InputBand*>(self);
  // An active row other than -1, outside quiet_, means a candidate was picked in the list.
  if (band->quiet_ || gtk_combo_box_get_active(combo) < 0) return;
  band->choose(false);
}

void InputBand::onEntryChanged(GtkEditable*, gpointer self) {
  auto* band = static_cast<InputBand*>(self);
  if (band->quiet_) return;
  // What was listed belongs to the text before.
  gtk_combo_box_popdown(band->field_);
}

void InputBand::onModeChanged(GtkComboBox* combo, gpointer self) {
  auto* band = static_cast<InputBand*>(self);
  if (band->quiet_) return;
  gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
  const std::string label = text ? text : "";
  g_free(text);
  if (label.empty()) return;
  auto keep = band->shared_from_this();
  // A label starting with CJK is a CJK mode. The layout is selected first, and only then is it
  // checked whether the mode took effect.
  const bool cjk = label.starts_with("CJK");
  shell::kbd_select_layout(label);
  if (band->destroyed()) return;
  if (cjk && shell::kbd_current_label(true) == label) {
    band->activate();
    return;
  }
  // A mode without a font is not taken: the list shows what is in force.
  band->stop();
}

gboolean InputBand::onFieldFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto* band = static_cast<InputBand*>(self);
  // The field and the mode list both retarget to the control focused last.
  if (RichEdit* last = reLastFocused()) band->setTarget(last);
  return FALSE;
}

gboolean InputBand::onFieldFocusOut(GtkWidget*, GdkEvent*, gpointer self) {
  auto* band = static_cast<InputBand*>(self);
  gboolean shown = FALSE;
  g_object_get(band->field_, "popup-shown", &shown, nullptr);
  // The candidate list taking the keyboard is no leaving.
  if (!shown) band->stop();
  return FALSE;
}

std::vector<char32_t> imeFrequentCharacters() {
  return text::ime_frequency_characters(shell::prg_freqArr2string(frequencies()));
}

// All counts are forgotten, so the next empty field lists nothing from past use.
void imeResetFrequencies() { frequencies() = xb::Item::array(); }

void installInputBand() {
  // The filter and the hooks are installed only once for the program's life.
  static bool installed = false;
  if (installed) return;
  installed = true;
  ui::addModelessFilter(fieldKeyFilter);
  // reToolbarRef calls this maker to get a new band's widget for the rebar.
  reHooks().inputBand = [](gui::LxFrame& frame) -> GtkWidget* { return InputBand::create(frame)->widget(); };
  reHooks().imeActivate = [](RichEdit& c) {
    gui::LxFrame* frame = frameOf(c);
    InputBand* band = frame ? InputBand::of(*frame) : nullptr;
    if (!band) return;
    band->setTarget(&c);
    band->activate();
  };
  reHooks().statusText = [](RichEdit& c, int part, const std::string& line) {
    gui::LxFrame* frame = frameOf(c);
    if (!frame) return;
    frame->setStatusPart(part, line);
    // The line also shows in the band's field, but only while the band is inactive.
    if (InputBand* band = InputBand::of(*frame)) band->showInfo(line);
  };
  shell::kbd_set_input_band_hook([](const std::string&) {
    for (auto& b : bands())
      if (auto p = b.lock()) p->selectMode(p->active());
  });
}

}  // namespace lexmere::textgui
