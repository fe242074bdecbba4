/*
 * Builds and runs the non-modal Find dialog of a frame, with a search text, option boxes and a
 * replacement text. In a text view it also offers a backward box and a Replace button; otherwise
 * it offers Search, Locate and Seek radio buttons and an ignore-hidden box. Each button, Escape,
 * Enter and closing the window go through press. press copies the controls into the shared
 * SearchState and posts a command to the frame, carrying the button id and the dialog. A frame has
 * at most one live dialog, reached through its findDialog link, which find_dialog_create reuses
 * and onDestroy clears.
 */
#include "dbwin/gui/find_dialog.h"

#include <gdk/gdkkeysyms.h>

#include "shell/history.h"
#include "text/like_scan.h"
#include "ui/event_loop.h"

namespace lexmere::dbwin::gui {

using lexmere::textgui::RichEdit;

namespace {

GtkWidget* checkBox(const char* label, bool on) {
  GtkWidget* b = gtk_check_button_new_with_mnemonic(label);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), on);
  return b;
}

// Null-safe, because the backward and hidden boxes exist in only one kind of dialog.
bool isOn(GtkWidget* w) { return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)); }

// "&" marks the access key in the dialog texts; GTK marks it with "_".
std::string mnemonic(const char* text) {
  // Replaces every "&" with "_". Example: "Re&place with:" becomes "Re_place with:".
  std::string out;
  for (const char* p = text; *p; ++p) out += *p == '&' ? '_' : *p;
  return out;
}

std::shared_ptr<RichEdit> oneLineField(bool textMode) {
  auto f = RichEdit::create(lexmere::textgui::RE_AUTOHSCROLL, 0, textMode);
  gtk_widget_set_size_request(f->widget(), 360, -1);
  return f;
}

}  // namespace

FindDialog::FindDialog(LxFrame& frame, bool textView) : ui::Window(kFindDialogClass), frame_(frame.ref()), textView_(textView) {
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  attach(win);
  gtk_window_set_title(GTK_WINDOW(win), "Find");
  gtk_window_set_transient_for(GTK_WINDOW(win), GTK_WINDOW(frame.widget()));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(win), TRUE);
  gtk_window_set_position(GTK_WINDOW(win), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_window_set_type_hint(GTK_WINDOW(win), GDK_WINDOW_TYPE_HINT_DIALOG);
  g_signal_connect(win, "key-press-event", G_CALLBACK(onKey), this);
  // Closing the window acts as Cancel. Returning TRUE stops the default handler from destroying
  // the window there, so the frame learns of the close through the posted command.
  g_signal_connect(win, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<FindDialog*>(self)->press(2);
                     return TRUE;
                   }), this);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 10);
  gtk_container_add(GTK_CONTAINER(win), box);

  prompt_ = gtk_label_new_with_mnemonic("");
  gtk_widget_set_halign(prompt_, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(box), prompt_, FALSE, FALSE, 0);
  search_ = oneLineField(frame.textMode);
  // Up and Down step through the history of typed texts.
  search_->setProp("combo", static_cast<intptr_t>(shell::history_entries().size()) + 1);
  gtk_label_set_mnemonic_widget(GTK_LABEL(prompt_), GTK_WIDGET(search_->view()));
  gtk_box_pack_start(GTK_BOX(box), search_->widget(), FALSE, FALSE, 0);

  const SearchState& s = search_state();
  GtkWidget* options = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  insensitive_ = checkBox(mnemonic("Case/diacritics &insensitive").c_str(), s.insensitive);
  wildcards_ = checkBox(mnemonic("Support wild&cards").c_str(), s.wildcards);
  word_ = checkBox(mnemonic("&Word search").c_str(), s.word_search);
  for (GtkWidget* w : {insensitive_, wildcards_, word_}) gtk_box_pack_start(GTK_BOX(options), w, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), options, FALSE, FALSE, 0);

  GtkWidget* kinds = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  if (textView_) {
    backward_ = checkBox(mnemonic("&Backward search").c_str(), s.backward);
    gtk_box_pack_start(GTK_BOX(kinds), backward_, FALSE, FALSE, 0);
  } else {
    const char* names[3] = {"Search", "Locate", "Seek"};
    for (int i = 0; i < 3; ++i) {
      radio_[i] = i == 0 ? gtk_radio_button_new_with_label(nullptr, names[i])
                         : gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(radio_[0]), names[i]);
      gtk_box_pack_start(GTK_BOX(kinds), radio_[i], FALSE, FALSE, 0);
      // Only the button that turns on acts, so one click calls setMode once and not once more for
      // the button turning off.
      g_signal_connect(radio_[i], "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer self) {
                         auto* d = static_cast<FindDialog*>(self);
                         if (!gtk_toggle_button_get_active(b)) return;
                         for (int k = 0; k < 3; ++k)
                           if (d->radio_[k] == GTK_WIDGET(b)) d->setMode(k);
                       }), this);
    }
    hidden_ = checkBox(mnemonic("Ignore &hidden fields").c_str(), s.ignore_hidden);
    gtk_box_pack_start(GTK_BOX(kinds), hidden_, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(box), kinds, FALSE, FALSE, 0);

  replaceBox_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  replaceLabel_ = gtk_label_new_with_mnemonic(mnemonic("Re&place with:").c_str());
  gtk_widget_set_halign(replaceLabel_, GTK_ALIGN_START);
  replace_ = oneLineField(frame.textMode);
  gtk_label_set_mnemonic_widget(GTK_LABEL(replaceLabel_), GTK_WIDGET(replace_->view()));
  // Only the replacement text is restored here; find_dialog_create sets the search text.
  replace_->setMarkup(s.replacement);
  gtk_box_pack_start(GTK_BOX(replaceBox_), replaceLabel_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(replaceBox_), replace_->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), replaceBox_, FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  auto button = [&](const char* label, int id) {
    GtkWidget* b = gtk_button_new_with_mnemonic(mnemonic(label).c_str());
    g_object_set_data(G_OBJECT(b), "find-id", GINT_TO_POINTER(id));
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
                       static_cast<FindDialog*>(self)->press(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "find-id")));
                     }), this);
    gtk_container_add(GTK_CONTAINER(buttons), b);
    return b;
  };
  find_ = button("&Find", 1);
  if (textView_) replaceButton_ = button("&Replace", kFindReplace);
  replaceAll_ = button("Replace &All", kFindReplaceAll);
  button("Cancel", 2);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  // Find is the default button, and Enter in the window also presses it through onKey.
  gtk_widget_set_can_default(find_, TRUE);
  gtk_window_set_default(GTK_WINDOW(win), find_);
  gtk_widget_show_all(win);
}

FindDialog::~FindDialog() = default;

void FindDialog::onDestroy() {
  if (search_) search_->destroy();
  if (replace_) replace_->destroy();
  // The frame forgets its dialog.
  if (auto f = frame_.lock()) {
    auto* frame = static_cast<LxFrame*>(f.get());
    // The frame's link is cleared only when it still points at this dialog, not at a newer one.
    if (frame->findDialog.lock().get() == this) frame->findDialog.reset();
  }
}

// Looks up the named control; an unknown name gives null, and so does a control that this kind of
// dialog did not build.
GtkWidget* FindDialog::control(const char* name) const {
  std::string n = name;
  if (n == "insensitive") return insensitive_;
  if (n == "wildcards") return wildcards_;
  if (n == "word") return word_;
  if (n == "backward") return backward_;
  if (n == "hidden") return hidden_;
  if (n == "search") return radio_[0];
  if (n == "locate") return radio_[1];
  if (n == "seek") return radio_[2];
  if (n == "prompt") return prompt_;
  if (n == "replace") return replaceBox_;
  if (n == "find") return find_;
  if (n == "replace_all") return replaceAll_;
  return nullptr;
}

// Records the mode in the shared search state, relabels the prompt and syncs the radio buttons. A
// button that is already on is not set again, so the toggled handler's call back into setMode ends
// there.
void FindDialog::setMode(int mode) {
  SearchState& s = search_state();
  s.mode = mode;
  gtk_label_set_text_with_mnemonic(GTK_LABEL(prompt_), mnemonic(find_prompt(mode)).c_str());
  if (!textView_ && mode >= 0 && mode < 3 && !isOn(radio_[mode]))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio_[mode]), TRUE);
  // Locating and seeking replace nothing and search no words.
  bool text = mode == SEARCH_TEXT;
  // Some of these are null in one kind of dialog and are skipped.
  for (GtkWidget* w : {replaceBox_, replaceAll_, replaceButton_, word_, hidden_})
    if (w) gtk_widget_set_visible(w, text);
}

void FindDialog::readInto(SearchState& s) {
  // Both texts are read with CR LF line ends.
  s.text = search_->markup(0, "\r\n");
  s.replacement = replace_->markup(0, "\r\n");
  s.insensitive = isOn(insensitive_);
  s.wildcards = isOn(wildcards_);
  s.word_search = isOn(word_);
  if (backward_) s.backward = isOn(backward_);
  if (hidden_) s.ignore_hidden = isOn(hidden_);
  // Only the browse dialog takes its mode from the radio buttons; a text view keeps the mode last
  // set.
  if (!textView_)
    for (int k = 0; k < 3; ++k)
      if (isOn(radio_[k])) s.mode = k;
  // A condition to locate is never offered as the next search text.
  if (s.mode != SEARCH_LOCATE) s.last_text = s.text;
}

void FindDialog::press(int id) {
  auto f = frame_.lock();
  // Nothing is posted once the frame has gone.
  if (!f) return;
  // Cancel posts its command without reading the controls. Only Find with a non-empty text adds to
  // the history.
  if (id != 2) {
    SearchState& s = search_state();
    readInto(s);
    text::sat_set_mode(s.word_search != 0);
    if (id == 1 && !s.text.empty()) shell::history_add(s.text);
  }
  ui::post(f, ui::kMsgCommand, ui::commandParam(unsigned(id), kFindNotifyCode),
           reinterpret_cast<ui::LParam>(static_cast<ui::Window*>(this)));
}

// Escape cancels and Enter finds. Any other key returns FALSE and goes on to the focused control.
gboolean FindDialog::onKey(GtkWidget*, GdkEventKey* e, gpointer self) {
  auto* d = static_cast<FindDialog*>(self);
  if (e->keyval == GDK_KEY_Escape) {
    d->press(2);
    return TRUE;
  }
  if (e->keyval == GDK_KEY_F9 && (e->state & GDK_MOD1_MASK)) {
    // Graphic or text display of both fields.
    bool on = !d->search_->textMode();
    d->search_->setTextMode(on);
    d->replace_->setTextMode(on);
    return TRUE;
  }
  if (e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter) {
    d->press(1);
    return TRUE;
  }
  return FALSE;
}

std::shared_ptr<FindDialog> find_dialog_create(LxFrame& frame, int mode, bool textView) {
  auto existing = std::dynamic_pointer_cast<FindDialog>(frame.findDialog.lock());
  // An open dialog is reused: it switches to the asked mode and comes to the front, keeping the
  // texts already typed.
  if (existing && !existing->destroyed()) {
    existing->setMode(mode);
    gtk_window_present(GTK_WINDOW(existing->widget()));
    return existing;
  }
  auto d = ui::createWindow<FindDialog>(frame, textView);
  SearchState& s = search_state();
  // A new dialog starts with the last search text, except in Locate mode, where it starts empty.
  d->searchField().setMarkup(mode == SEARCH_LOCATE ? std::string() : s.last_text);
  d->setMode(mode);
  frame.findDialog = d;
  gtk_widget_grab_focus(GTK_WIDGET(d->searchField().view()));
  return d;
}

}  // namespace lexmere::dbwin::gui
