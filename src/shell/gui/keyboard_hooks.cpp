/*
 * Connects the keyboard layout engine to GTK. Each key event reaches keyFilter through the window
 * layer and becomes an abstract key event. The engine's answer then passes the event on, swallows
 * it, or types a mapped text. Typing goes first through the optional rich-typing hook, then into
 * an editable or text view. Failing both, it goes through a typing starter stored on the widget
 * and is retried on the new focus. A focus-out of any toplevel window is forwarded to the engine,
 * and the engine's label is shown in a status part of every frame.
 */
#include "shell/gui/keyboard_hooks.h"

#include <string>

#include "shell/gui/frame_table.h"
#include "shell/keyboard_layouts.h"
#include "text/lxm_codec.h"
#include "ui/event_loop.h"

namespace lexmere::gui {

namespace {

// The status-bar part that shows the keyboard label.
constexpr int kKeyboardStatusPart = 3;
// X reports key codes 8 above the kernel's.
constexpr int kXKeyCodeOffset = 8;

// Empty until kbdSetRichTyping is called; until then kbdTypeInto goes straight to the plain
// editors.
RichTyping g_richTyping;

bool numLockOn() {
  GdkDisplay* d = gdk_display_get_default();
  GdkKeymap* map = d ? gdk_keymap_get_for_display(d) : nullptr;
  return map && gdk_keymap_get_num_lock_state(map);
}

// Answers the focus widget of the event's toplevel rather than the widget the event landed on;
// null when the toplevel is not a GtkWindow.
GtkWidget* focusedWidgetOf(const GdkEventKey* e) {
  GtkWidget* w = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(const_cast<GdkEventKey*>(e)));
  if (!w) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(w);
  return GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
}

constexpr const char* kTypingStarterKey = "lexmere-typing-starter";

// The text of a layout key into the focused widget, which may first have
// to open its editor.
bool typeMapped(const GdkEventKey* e, const std::string& text) {
  GtkWidget* focused = focusedWidgetOf(e);
  if (kbdTypeInto(focused, text)) return true;
  auto* start = focused ? static_cast<TypingStarter*>(g_object_get_data(G_OBJECT(focused), kTypingStarterKey)) : nullptr;
  // With no starter, or a starter that answers false, the key is reported as not typed.
  if (!start || !(*start)()) return false;
  // The editor may have replaced the table under the entry: typed from a copy.
  const std::string copy = text;
  return kbdTypeInto(focusedWidgetOf(e), copy);
}

bool keyFilter(GdkEvent* ev) {
  const GdkEventKey* e = &ev->key;
  shell::KbdKeyOutcome o = shell::kbd_process_key(kbdEventOf(e));
  switch (o.action) {
    case shell::KbdKeyOutcome::Action::Pass: return false;
    case shell::KbdKeyOutcome::Action::Swallow: return true;
    // A false answer from typeMapped lets the key go on to GTK as usual.
    case shell::KbdKeyOutcome::Action::Type: return typeMapped(e, *o.text);
  }
  return false;
}

gboolean onFocusOut(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  GObject* widget = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (GTK_IS_WINDOW(widget)) shell::kbd_process_key({shell::KbdKeyEvent::Kind::FocusOut, 0, 0, 0});
  // Returning TRUE keeps the emission hook. It sees focus-out on every widget but reacts only to
  // windows.
  return TRUE;  // stay installed
}

void showLabel(const std::string& label) {
  for (auto& f : frames::all())
    if (!f->destroyed()) f->setStatusPart(kKeyboardStatusPart, label);
}

}  // namespace

shell::KbdKeyEvent kbdEventOf(const GdkEventKey* e) {
  shell::KbdKeyEvent k;
  k.kind = e->type == GDK_KEY_PRESS ? shell::KbdKeyEvent::Kind::Press : shell::KbdKeyEvent::Kind::Release;
  // Example: X key code 38 becomes 30. Codes below 8 give 0.
  k.code = e->hardware_keycode >= kXKeyCodeOffset ? uint16_t(e->hardware_keycode - kXKeyCodeOffset) : 0;
  k.keysym = e->keyval;
  uint8_t m = 0;
  if (e->state & GDK_SHIFT_MASK) m |= shell::KBD_MOD_SHIFT;
  if (e->state & GDK_CONTROL_MASK) m |= shell::KBD_MOD_CTRL;
  if (e->state & GDK_MOD1_MASK) m |= shell::KBD_MOD_ALT;
  // AltGr (the third level of the desktop's layout) counts as Ctrl+Alt, as
  // it always has, so the characters it gives still pass.
  if (e->state & GDK_MOD5_MASK) m |= shell::KBD_MOD_CTRL | shell::KBD_MOD_ALT;
  if (e->state & GDK_LOCK_MASK) m |= shell::KBD_MOD_CAPS_LOCK;
  // Num Lock is read from the keymap's current state, not from the event's state bits.
  if (numLockOn()) m |= shell::KBD_MOD_NUM_LOCK;
  k.modifiers = m;
  return k;
}

bool kbdTypeInto(GtkWidget* target, std::string_view lxmText) {
  if (!target) return false;
  if (g_richTyping && g_richTyping(target, lxmText)) return true;
  const std::string utf8 = text::lxm_to_utf8(lxmText);
  if (GTK_IS_EDITABLE(target)) {
    GtkEditable* ed = GTK_EDITABLE(target);
    // A read-only widget refuses the text, so typeMapped may go on to the widget's typing starter.
    if (!gtk_editable_get_editable(ed)) return false;
    gtk_editable_delete_selection(ed);
    // insert_text moves pos past the inserted text, so setting the position afterwards leaves the
    // cursor after the typing.
    int pos = gtk_editable_get_position(ed);
    gtk_editable_insert_text(ed, utf8.data(), int(utf8.size()), &pos);
    gtk_editable_set_position(ed, pos);
    return true;
  }
  if (GTK_IS_TEXT_VIEW(target)) {
    GtkTextView* view = GTK_TEXT_VIEW(target);
    if (!gtk_text_view_get_editable(view)) return false;
    GtkTextBuffer* buf = gtk_text_view_get_buffer(view);
    // The deletion and the insertion are grouped as one user action on the buffer.
    gtk_text_buffer_begin_user_action(buf);
    gtk_text_buffer_delete_selection(buf, TRUE, TRUE);
    gtk_text_buffer_insert_interactive_at_cursor(buf, utf8.data(), int(utf8.size()), TRUE);
    gtk_text_buffer_end_user_action(buf);
    gtk_text_view_scroll_mark_onscreen(view, gtk_text_buffer_get_insert(buf));
    return true;
  }
  return false;
}

void kbdSetTypingStarter(GtkWidget* widget, TypingStarter start) {
  // The widget owns the starter: GObject deletes it when the data is replaced or the widget is
  // finalized.
  g_object_set_data_full(G_OBJECT(widget), kTypingStarterKey, new TypingStarter(std::move(start)),
                         [](gpointer p) { delete static_cast<TypingStarter*>(p); });
}

void kbdSetRichTyping(RichTyping typing) { g_richTyping = std::move(typing); }

void kbdInstallHooks() {
  // Installs only once; later calls do nothing.
  static bool installed = false;
  if (installed) return;
  installed = true;
  ui::setKeyFilter(keyFilter);
  // The class reference makes sure the widget signals are registered before g_signal_lookup runs.
  g_type_class_ref(GTK_TYPE_WINDOW);  // the widget signals exist from here on; kept for the program's life
  g_signal_add_emission_hook(g_signal_lookup("focus-out-event", GTK_TYPE_WIDGET), 0, onFocusOut, nullptr, nullptr);
  shell::kbd_set_indicator_hook(showLabel);
  ui::addShutdownHook(shell::kbd_table_free);
}

}  // namespace lexmere::gui
