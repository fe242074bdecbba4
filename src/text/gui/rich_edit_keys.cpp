// The keyboard and the signals of the rich-edit controls: the key-down of
// the layer with its binding tables and actions, typed characters, and
// the buffer's change signals (protected text, limit, undo history,
// insertion format).
#include <algorithm>
#include <cstdio>

#include "shell/gui/hotkeys.h"
#include "shell/log.h"
#include "shell/bridge.h"
#include "shell/bridge_wrappers.h"
#include "shell/registered_call.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/gui/rich_edit_impl.h"
#include "shell/history.h"
#include "text/lxm_codec.h"
#include "text/re_combo_history.h"
#include "text/re_edit_rules.h"
#include "text/re_key_bindings.h"
#include "text/re_word_break.h"
#include "ui/event_loop.h"
#include "ui/keys.h"

namespace lexmere::textgui {

using namespace text;

void noteFocus(RichEdit& control);              // rich_edit.cpp
void connectClipboardSignals(RichEdit& control);  // rich_edit_commands.cpp
void connectLinkSignals(RichEdit& control);       // rich_edit_links.cpp

// The single re_hooks of the process, made on first use; subsystems fill its members at start-up,
// and callers test each member before calling it, falling back to notAvailable when it is empty.
re_hooks& reHooks() {
  static re_hooks hooks;
  return hooks;
}

namespace {

// Writes "<what>: not available" as one line to the shell log; snprintf cuts a name too long for
// the 128-byte line.
void notAvailable(const char* what) {
  char line[128];
  std::snprintf(line, sizeof line, "%s: not available\n", what);
  shell::log_text(line);
}

// Modifier keys alone, and keys with no virtual key (0), are never routed: routeKey answers false
// for them so the text view gets them unchanged.
bool isModifierKey(int vk) { return vk == ui::VK_SHIFT || vk == ui::VK_CONTROL || vk == ui::VK_MENU || vk == 0; }

// Emits the text view's own "move-cursor" binding signal, as a key would; FALSE for
// extend_selection collapses any selection onto the moved caret.
void moveCaret(RichEdit& c, GtkMovementStep step, int count) {
  g_signal_emit_by_name(c.view(), "move-cursor", step, count, FALSE);
}

long caretLine(RichEdit& c, bool first) {
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_offset(c.buffer(), &it, static_cast<int>(c.selection().second));
  return gtk_text_iter_get_line(&it);
}

// Steps through the shell's history for a combo control whose "combo" property holds the current
// position. re_combo_history answers the next step or nothing, and checks file entries through the
// registered ISFILE call, which counts only when it returns a logical true.
void comboHistory(RichEdit& c, int direction) {
  const long position = c.prop("combo");
  auto step = re_combo_history(shell::history_entries(), position, direction, [](const std::string& name) {
    auto r = shell::call_registered("ISFILE", {xb::str(name)});
    return r && r->isLogical() && r->asLogical();
  });
  if (!step) return;
  auto& typed = c.impl().typed;
  // On leaving the typed text, the current text is kept as RTF, so that a later step with no entry
  // text brings it back through setRtf.
  if (step->keep_typed) typed = c.rtf();
  if (step->text)
    c.setMarkup(*step->text);
  else
    c.setRtf(typed);
  c.setProp("combo", step->position);
  // The whole recalled text is selected, so typing replaces it.
  c.setSelection(0, -1);
}

void visitLink(RichEdit& c) {
  // A link around the caret goes out as its marked-up text, with "\n" line ends; only without a
  // link is the word at the caret handed to the frame's followLink hook.
  if (auto link = c.linkRange()) {
    const std::string text = c.rangeMarkup(link->first, link->second, "\n");
    shell::prg_lxHyperlink(text);
    return;
  }
  const std::string word = c.wordAtCaret();
  if (reHooks().followLink)
    reHooks().followLink(c, word);
  else
    notAvailable("frame_follow_link");
}

void consultLink(RichEdit& c, int n) {
  // A failed validation stops the lookup. With n below 1 the text is the selection or what lies
  // between braces; e.g. n = 0 takes selectionOrBetween("{", "}"), n = 2 the word at the caret.
  if (!c.validate()) return;
  const std::string text = n < 1 ? c.selectionOrBetween("{", "}") : c.wordAtCaret();
  if (reHooks().consultLink)
    reHooks().consultLink(c, text, n);
  else
    notAvailable("frame_consult_link");
}

// Runs one action; false for an unknown name.
bool runAction(RichEdit& c, const re_action& a) {
  const std::string& n = a.name;
  const long arg = a.argument.value_or(0);
  // "fno" marks a control that edits a database field; the caret actions below behave differently
  // there.
  const bool fno = c.hasProp("fno");
  if (n == "re_caret_bot") {
    if (fno) {
      c.setCaret(0);
    } else {
      // Stepping one position back first means a caret already at a display line's start moves on
      // to the start of the line before.
      moveCaret(c, GTK_MOVEMENT_VISUAL_POSITIONS, -1);
      moveCaret(c, GTK_MOVEMENT_DISPLAY_LINE_ENDS, -1);
    }
  } else if (n == "re_caret_eot") {
    if (fno) {
      c.setCaret(-1);
    } else {
      // Likewise one position forward first, so a caret at a line's end reaches the end of the
      // next line.
      moveCaret(c, GTK_MOVEMENT_VISUAL_POSITIONS, 1);
      moveCaret(c, GTK_MOVEMENT_DISPLAY_LINE_ENDS, 1);
    }
  } else if (n == "re_caret_up" || n == "re_caret_down") {
    const bool up = n == "re_caret_up";
    GtkTextIter caret, edge;
    gtk_text_buffer_get_iter_at_offset(c.buffer(), &caret, static_cast<int>(c.selection().second));
    edge = caret;
    // On the first display line, or when moving down fails or lands on the buffer's end, the caret
    // does not move: after a successful validation the key is posted to the owner as plain Up or
    // Down instead.
    const bool atEdge = up ? !gtk_text_view_backward_display_line(c.view(), &edge)
                           : !gtk_text_view_forward_display_line(c.view(), &edge) || gtk_text_iter_is_end(&edge);
    if (atEdge && c.validate())
      ui::post(c.owner(), kMsgReKeyDown, up ? ui::VK_UP : ui::VK_DOWN, ui::kModNone);
    else
      moveCaret(c, GTK_MOVEMENT_DISPLAY_LINES, up ? -1 : 1);
  } else if (n == "re_copy_all") {
    c.command(2277);
  } else if (n == "re_copy_word") {
    c.command(2302);
  } else if (n == "re_consult_link") {
    consultLink(c, static_cast<int>(arg));
  } else if (n == "re_decrease_size") {
    c.command(2315, arg != 0);
  } else if (n == "re_increase_size") {
    c.command(2314, arg != 0);
  } else if (n == "re_delete_line") {
    c.command(2306);
  } else if (n == "re_smart_link") {
    c.command(2317);
  } else if (n == "re_edit_link") {
    c.command(2316, arg != 0);
  } else if (n == "re_history_next" || n == "re_history_prev") {
    comboHistory(c, n == "re_history_next" ? 1 : -1);
  } else if (n == "re_insert_cr") {
    // The limit is raised before the line end is typed, so onInsertText's limit check does not
    // refuse the break; std::max keeps a limit already larger.
    c.setLimit(std::max(c.limit(), re_limit_for_break(c.length())));
    c.typeChar('\n');
  } else if (n == "re_morpho") {
    c.command(2297);
  } else if (n == "re_paste_special") {
    const long type = c.prop("data_type");
    if (type == 'N' || type == 'I') {
      const shell::BridgeResult r = shell::prg_call("LASTNUMGET", "");
      if (r.text) {
        c.setSelection(0, -1);
        const std::string& s = *r.text;
        if (s.starts_with("{\\rtf") || s.starts_with("{\\urtf"))
          c.setRtf(s, true);
        else
          c.setMarkup(s, false, true);
      }
    } else {
      c.command(2304);
    }
  } else if (n == "re_redo") {
    c.command(2299);
  } else if (n == "re_select_chars") {
    auto [start, end] = c.selection();
    // Extends the selection's end by the argument, clamped to the length; e.g. selection (3, 5),
    // argument 4, length 7 gives (3, 7).
    c.setSelection(start, std::min(end + arg, c.length()));
  } else if (n == "re_start_ime") {
    c.command(2318);
  } else if (n == "re_syntax") {
    // True even when validation stops the action: the name is known, so keyDown logs no "unknown
    // action".
    if (!c.validate()) return true;
    const std::string sentence = c.selectionOrBetween(" ", ".");
    if (reHooks().syntboxCreate)
      reHooks().syntboxCreate(sentence, 1, 1, 4);
    else
      notAvailable("syntbox_create");
  } else if (n == "re_toggle_bold") {
    c.command(2307, arg != 0);
  } else if (n == "re_toggle_super") {
    c.command(2309, arg != 0);
  } else if (n == "re_toggle_italic") {
    c.command(2310, arg != 0);
  } else if (n == "re_toggle_smallcaps") {
    c.command(2311, arg != 0);
  } else if (n == "re_toggle_sub") {
    c.command(2312, arg != 0);
  } else if (n == "re_toggle_underline") {
    c.command(2313, arg != 0);
  } else if (n == "re_toggle_size") {
    c.command(2308, arg != 0);
  } else if (n == "re_toggle_direction") {
    // Flips right2left between 0 and 1; shiftSpace and onInsertTextAfter read it.
    c.setProp("right2left", c.prop("right2left") ? 0 : 1);
  } else if (n == "re_undo_all") {
    c.command(2300);
  } else if (n == "re_visit_link") {
    visitLink(c);
  } else {
    return false;
  }
  return true;
}

// Shift+Space in graphic mode joins the hyphenated word before the caret
// (through DEHYPHEN) and types the blank.
void shiftSpace(RichEdit& c) {
  auto [start, end] = c.selection();
  const bool rightToLeft = c.prop("right2left") != 0;
  // With a selection the command runs on it, and the blank follows only for left-to-right text.
  if (start != end) {
    c.command(2319);
    if (!rightToLeft) c.typeChar(' ');
    return;
  }
  const std::string at = c.chars(start, start + 1);
  const bool delimiter = !at.empty() && re_is_word_delimiter(g_utf8_get_char(at.c_str()));
  // A delimiter just after the caret: the blank is typed first, the command runs from two
  // characters back (never below 0), and the caret then goes one past the new selection's start.
  // E.g. caret at 10: blank at 10, caret to 8.
  if (delimiter) {
    c.typeChar(' ');
    c.setCaret(std::max(0L, start - 2));
    c.command(2319, true);
    c.setCaret(c.selection().first + 1);
    return;
  }
  // Otherwise the command runs from two characters back and the blank follows, again only
  // left-to-right.
  c.setCaret(std::max(0L, start - 2));
  c.command(2319, true);
  if (!rightToLeft) c.typeChar(' ');
}

// The key event being routed (the text view's own handler must leave a
// key that went to the parent alone).
GdkEventKey* g_routing = nullptr;

// The control's own answer to a key: the text view's class handler.
bool controlHandles(RichEdit& c, GdkEventKey* e) {
  // Calls the text view class's handler directly instead of emitting the signal, so onViewKeyPress
  // and other connected handlers are passed by; false when the class has none or declines the key.
  GtkWidgetClass* klass = GTK_WIDGET_GET_CLASS(c.view());
  return klass->key_press_event && klass->key_press_event(GTK_WIDGET(c.view()), e);
}

}  // namespace

bool RichEdit::keyDown(int key, unsigned mask) {
  // The binding is looked up with the previous key and mask too, so two-key sequences can match;
  // the tables chosen depend on the bigText, combo and fno properties.
  re_binding_tables tables{hasProp("bigText"), hasProp("combo"), hasProp("fno")};
  const re_key_binding* b = re_find_binding(tables, static_cast<unsigned>(prop("lastMod")), static_cast<int>(prop("lastKey")),
                                            mask, key, gui::hotkeyModifiersMatch);
  // The key becomes the previous key before the actions run, so the next lookup sees it.
  setProp("lastMod", mask);
  setProp("lastKey", key);
  // No binding, an empty action or "re_internal" leaves the key to routeKey's other paths.
  if (!b || std::string_view(b->action) == "re_internal" || std::string_view(b->action).empty()) return false;
  // Keeps the control alive while actions run; the loop stops once one of them destroys it.
  auto keep = shared_from_this();
  for (const re_action& a : re_parse_actions(b->action)) {
    if (destroyed()) break;
    // A bad argument or an unknown name is logged and the remaining actions still run; the key
    // counts as handled either way.
    if (a.bad_argument || !runAction(*this, a)) {
      std::string line = a.name + ": unknown action\n";
      shell::log_text(line);
    }
  }
  return true;
}

namespace {

// Where a key goes when the layer passes it on: the owner window, else the
// toplevel's own handling (the text view leaves the key alone).
bool toParent(RichEdit& c, GdkEventKey* e, int vk, unsigned mask) {
  // Menu-access keys are not sent; false leaves them to the window.
  if (re_is_menu_access_key(mask, vk)) return false;
  // Consumed only when the owner answers something other than kNotHandled.
  if (ui::send(c.owner(), kMsgReKeyDown, static_cast<ui::WParam>(vk), static_cast<ui::LParam>(mask)) != ui::kNotHandled)
    return true;
  return false;
}

// The layer's key-down for a key event of a focused control. Answers true
// when the event is consumed; false lets the window handle it without the
// control (g_routing stays set for the text view's own handler).
bool routeKey(RichEdit& c, GdkEventKey* e) {
  const int vk = ui::virtualKeyOf(e);
  const unsigned mask = ui::modifierMaskOf(e);
  if (isModifierKey(vk)) return false;
  auto keep = c.shared_from_this();
  const unsigned lastMod = static_cast<unsigned>(c.prop("lastMod"));
  const int lastKey = static_cast<int>(c.prop("lastKey"));
  re_binding_tables tables{c.hasProp("bigText"), c.hasProp("combo"), c.hasProp("fno")};
  const re_key_binding* b = re_find_binding(tables, lastMod, lastKey, mask, vk, gui::hotkeyModifiersMatch);
  // A binding with an empty action means the key goes to the parent only.
  const bool toParentOnly = b && std::string_view(b->action).empty();
  // A key bound to a real action goes to keyDown, which records the previous key itself.
  if (b && !toParentOnly && std::string_view(b->action) != "re_internal") return c.keyDown(vk, mask);
  // Unbound keys are recorded here, so a following key can still complete a sequence.
  c.setProp("lastMod", mask);
  c.setProp("lastKey", vk);
  g_routing = e;  // until the key reaches the control
  const gunichar typed = gdk_keyval_to_unicode(e->keyval);
  // gdk_keyval_to_unicode gives 0 for non-character keys. E.g. Shift+a is printable, Ctrl+a and
  // Delete (0x7F) are not.
  const bool printable = typed >= 0x20 && typed != 0x7F && !(mask & (ui::kModCtrl | ui::kModAlt));
  if (toParentOnly || re_unbound_key_route(mask, vk) == re_key_route::parent) {
    // A letter, digit, [ or \ typed without Ctrl or Alt: the key-down goes
    // to the parent and its character to the control.
    if (!printable) return toParent(c, e, vk, mask);
    // The owner's answer is ignored here: the key then goes on so the control still types the
    // character, unless the owner destroyed the control.
    ui::send(c.owner(), kMsgReKeyDown, static_cast<ui::WParam>(vk), static_cast<ui::LParam>(mask));
    if (c.destroyed()) return true;
  }
  // Cleared so the text view's handler sees this key.
  g_routing = nullptr;
  // Typing over protected text is dropped.
  if (printable && c.impl().selectionProtected()) return true;
  // Matches Shift alone, with any left or right Shift bits, in graphic mode only.
  if (vk == ui::VK_SPACE && mask == ui::kModShift + (mask & (ui::kModLeftShift | ui::kModRightShift)) && !c.textMode()) {
    shiftSpace(c);
    return true;
  }
  if (vk == ui::VK_TAB && (mask & ui::kModCtrl) && !(mask & ui::kModAlt)) {
    c.typeChar('\t');  // Ctrl+Tab types a tab
    return true;
  }
  const bool multiline = c.style() & RE_MULTILINE;
  if (vk == ui::VK_RETURN && !multiline) {
    g_routing = e;
    return toParent(c, e, vk, mask);
  }
  // Ctrl+Z, with the left and right Shift bits ignored.
  if (vk == 'Z' && (mask & ~(ui::kModLeftShift | ui::kModRightShift)) == ui::kModCtrl) {
    c.undo();  // the control's own undo, as the classic control has it
    return true;
  }
  if (controlHandles(c, e)) return true;
  // Keys the text view declines go to the parent, with g_routing marking the event.
  g_routing = e;
  return toParent(c, e, vk, mask);
}

gboolean onViewKeyPress(GtkWidget* w, GdkEventKey* e, gpointer) {
  // The event is recognised by its time and keyval; stopping the emission keeps the text view's
  // own handling from acting on it.
  if (g_routing && g_routing->time == e->time && g_routing->keyval == e->keyval) {
    // The layer passed this key to the window: the text view does not see it.
    g_signal_stop_emission_by_name(w, "key-press-event");
    return FALSE;
  }
  return FALSE;
}

// Installed as a modeless filter: each key press clears g_routing, finds the toplevel of the
// event's window and its focus widget, and routes only when that focus is the view of a RichEdit.
// False lets normal processing go on.
bool keyFilter(GdkEvent* e) {
  if (e->type != GDK_KEY_PRESS) return false;
  g_routing = nullptr;
  gpointer data = nullptr;
  gdk_window_get_user_data(e->key.window, &data);
  if (!data || !GTK_IS_WIDGET(data)) return false;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(data));
  if (!GTK_IS_WINDOW(top)) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
  RichEdit* c = focus && GTK_IS_TEXT_VIEW(focus) ? RichEdit::fromWidget(focus) : nullptr;
  if (!c || GTK_WIDGET(c->view()) != focus) return false;
  return routeKey(*c, &e->key);
}

// ---- buffer signals ----

void onInsertText(GtkTextBuffer* b, GtkTextIter* at, gchar* text, gint len, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  RichEdit::Impl& d = c.impl();
  if (d.programmatic) return;  // the layer's own insertions record themselves
  const long chars = g_utf8_strlen(text, len);
  if (!d.history.replaying()) {
    // Checked before the text goes in and skipped during undo replay. E.g. length 98, limit 100,
    // pasting 3 characters: the whole insertion is refused, the bell rings and onMaxText is told.
    if (c.length() + chars > c.limit()) {
      g_signal_stop_emission_by_name(b, "insert-text");
      gtk_widget_error_bell(GTK_WIDGET(c.view()));
      if (c.onMaxText) c.onMaxText(c);
      return;
    }
  }
  // Recorded before the default handler inserts, while the offset still names the insertion point.
  d.history.record_insert(gtk_text_iter_get_offset(at), chars);
}

// Runs after the default handler, so `at` stands past the new text and the start is found by
// counting back.
void onInsertTextAfter(GtkTextBuffer* b, GtkTextIter* at, gchar* text, gint len, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  RichEdit::Impl& d = c.impl();
  d.modified = true;
  if (d.programmatic || d.history.replaying()) return;
  // Typed text takes the insertion point's format.
  const long chars = g_utf8_strlen(text, len);
  GtkTextIter start = *at;
  gtk_text_iter_backward_chars(&start, static_cast<int>(chars));
  const long pos = gtk_text_iter_get_offset(&start);
  // pendingFormat comes from onBeginUserAction; an insertion outside a user action gets the
  // default format.
  char_format f = d.pendingFormat.value_or(d.formats.default_format());
  GtkTextIter end = *at;
  // All tags are removed first, so the new text carries exactly the one format tag.
  gtk_text_buffer_remove_all_tags(b, &start, &end);
  gtk_text_buffer_apply_tag(b, d.formats.tag_for(f), &start, &end);
  *at = d.iterAt(pos + chars);
  // Right-to-left, one printable character: the caret goes back before it, so the next character
  // is typed in front of it.
  if (c.prop("right2left") && chars == 1 && static_cast<unsigned char>(text[0]) >= 0x20) {
    GtkTextIter back = d.iterAt(pos);
    gtk_text_buffer_place_cursor(b, &back);
  }
}

void onDeleteRange(GtkTextBuffer* b, GtkTextIter* start, GtkTextIter* end, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  RichEdit::Impl& d = c.impl();
  const long s = gtk_text_iter_get_offset(start), e = gtk_text_iter_get_offset(end);
  // The question is asked only for the user's own deletions, when the event mask asks for
  // protected notices and the user has not yet agreed.
  if (!d.programmatic && !d.history.replaying() && !d.allowProtected && (c.eventMask() & RE_ENM_PROTECTED) &&
      d.rangeProtected(std::min(s, e), std::max(s, e))) {
    if (!d.confirmProtected()) {
      g_signal_stop_emission_by_name(b, "delete-range");
      return;
    }
    *start = d.iterAt(s);
    *end = d.iterAt(e);
  }
  // Ordered with min and max, since the two ends may come in either order.
  if (!d.programmatic) d.history.record_delete(b, std::min(s, e), std::max(s, e));
}

void onChanged(GtkTextBuffer*, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  c.impl().modified = true;
  // A whole new text goes in while the view is without its buffer: the
  // owner, which may ask the view about the text's lines, hears of the
  // change once, when the view shows the text again.
  if (!c.impl().viewless) c.impl().notifyChange();
}

void onBeginUserAction(GtkTextBuffer*, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  c.impl().history.open();
  // The format for typed text is fixed when the action opens, before a deleted selection changes
  // what lies at the caret.
  if (!c.impl().programmatic) c.impl().pendingFormat = c.impl().insertionFormat();
}

void onEndUserAction(GtkTextBuffer*, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  c.impl().history.close();
  c.impl().pendingFormat.reset();
}

void onMarkSet(GtkTextBuffer* b, GtkTextIter*, GtkTextMark* mark, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  if (mark != gtk_text_buffer_get_insert(b) && mark != gtk_text_buffer_get_selection_bound(b)) return;
  // A caret move not made by the layer or by typeChar drops the typing format set by toggles or
  // fonts.
  if (!c.impl().programmatic && !c.impl().typing) c.impl().typingFormat.reset();
  if ((c.eventMask() & RE_ENM_SELCHANGE) && c.onSelectionChange) c.onSelectionChange(c);
}

gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  // While "focus_is_stolen" is set, a focus gain neither clears "imeOn" nor is noted.
  if (!c.prop("focus_is_stolen")) {
    c.removeProp("imeOn");
    noteFocus(c);
  }
  return FALSE;
}

}  // namespace

// Adds the filter once per process, however many controls are made.
void installKeyRouting() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ui::addModelessFilter(keyFilter);
}

void connectViewSignals(RichEdit& c) {
  GtkTextBuffer* b = c.buffer();
  // Connected both before and after the default handler: the check and history record first, the
  // formatting after.
  g_signal_connect(b, "insert-text", G_CALLBACK(onInsertText), &c);
  g_signal_connect_after(b, "insert-text", G_CALLBACK(onInsertTextAfter), &c);
  g_signal_connect(b, "delete-range", G_CALLBACK(onDeleteRange), &c);
  g_signal_connect(b, "changed", G_CALLBACK(onChanged), &c);
  g_signal_connect(b, "begin-user-action", G_CALLBACK(onBeginUserAction), &c);
  g_signal_connect(b, "end-user-action", G_CALLBACK(onEndUserAction), &c);
  g_signal_connect(b, "mark-set", G_CALLBACK(onMarkSet), &c);
  g_signal_connect(c.view(), "key-press-event", G_CALLBACK(onViewKeyPress), &c);
  g_signal_connect(c.view(), "focus-in-event", G_CALLBACK(onFocusIn), &c);
  connectClipboardSignals(c);
  connectLinkSignals(c);
}

void RichEdit::typeChar(char32_t ch) {
  char utf8[8];
  // g_unichar_to_utf8 writes at most six bytes, so eight leave room.
  const int n = g_unichar_to_utf8(static_cast<gunichar>(ch), utf8);
  Impl& d = *impl_;
  d.typing = true;
  // One user action: onBeginUserAction fixes the format and history groups the deletion and
  // insertion into one undo step, while `typing` keeps onMarkSet from dropping typingFormat.
  gtk_text_buffer_begin_user_action(buffer_);
  gtk_text_buffer_delete_selection(buffer_, TRUE, gtk_text_view_get_editable(view_));
  gtk_text_buffer_insert_interactive_at_cursor(buffer_, utf8, n, gtk_text_view_get_editable(view_));
  gtk_text_buffer_end_user_action(buffer_);
  d.typing = false;
  gtk_text_view_scroll_mark_onscreen(view_, gtk_text_buffer_get_insert(buffer_));
}

void RichEdit::typeMarkup(std::string_view lxm) {
  // Over protected text nothing is typed; the loop ends at the first character 0 the iterator
  // returns.
  if (impl_->selectionProtected()) return;
  // Each character in its own font, in the insertion point's styles.
  lxm_iter it = lxm_iter_new(lxm, false);
  while (char32_t ch = lxm_iter_next(it)) {
    char_format f = impl_->insertionFormat();
    f.font = it.char_font;
    impl_->typingFormat = f;
    typeChar(ch);
  }
  impl_->typingFormat.reset();
}

void RichEdit::setTypingFont(int font) {
  auto [start, end] = selection();
  if (start != end) {
    // The selection is erased by the layer, without the protected-text question.
    impl_->erase(start, end);
  }
  char_format f = impl_->insertionFormat();
  f.font = font;
  // The font applies to the next typed text; "curfont" records it.
  impl_->typingFormat = f;
  setProp("curfont", font);
}

}  // namespace lexmere::textgui
