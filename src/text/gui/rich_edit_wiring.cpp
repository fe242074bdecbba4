#include "text/gui/rich_edit_wiring.h"

#include "shell/gui/form_window.h"
#include "shell/gui/frame.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_links.h"
#include "shell/gui/keyboard_hooks.h"
#include "shell/dialog_model.h"
#include "shell/history.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/gui/rich_edit_impl.h"
#include "text/html_fragment_reader.h"
#include "text/html_reader.h"
#include "text/lxm_codec.h"
#include "text/rtf_reader.h"
#include "text/lxm_plain.h"
#include "ui/clipboard.h"
#include "ui/dialog_run.h"
#include "ui/message_box.h"

namespace lexmere::textgui {

namespace {

// A form's rich field: one line for typed texts (with the input history),
// several read-only lines for marked-up and RTF texts.
GtkWidget* createRichField(const shell::DialogItem& item) {
  const bool oneLine = item.type == shell::DI_TEXT || item.type == shell::DI_TEXT_ONCE;
  unsigned style = oneLine ? RE_AUTOHSCROLL : (RE_MULTILINE | RE_VSCROLL | RE_READONLY);
  auto c = RichEdit::create(style, item.controlId, gui::formsTextMode());
  if (item.type == shell::DI_TEXT) c->setProp("combo", static_cast<intptr_t>(shell::history_entries().size()) + 1);
  return c->widget();
}

// The marker byte 0x10 (the default of REFERENCE's and SPELL's markers) has
// no glyph and showed as a box; a form field shows it as the pointer that
// stood for the byte on the old text screens, and reads that pointer back
// as the byte. In text mode a field shows the codes as they are.
constexpr gunichar kMarkerByte = 0x10;
constexpr gunichar kMarkerPicture = 0x25BA;

// Every marker byte the text put into the field becomes its picture, with
// the formats the byte had.
void showMarkerBytes(RichEdit& c) {
  GtkTextBuffer* b = c.buffer();
  GtkTextIter at;
  gtk_text_buffer_get_start_iter(b, &at);
  char picture[8];
  const int pictureBytes = g_unichar_to_utf8(kMarkerPicture, picture);
  ++c.impl().programmatic;
  for (; !gtk_text_iter_is_end(&at); gtk_text_iter_forward_char(&at)) {
    if (gtk_text_iter_get_char(&at) != kMarkerByte) continue;
    const int offset = gtk_text_iter_get_offset(&at);
    GSList* tags = gtk_text_iter_get_tags(&at);
    GtkTextIter next = at;
    gtk_text_iter_forward_char(&next);
    gtk_text_buffer_delete(b, &at, &next);
    gtk_text_buffer_insert(b, &at, picture, pictureBytes);
    GtkTextIter from;
    gtk_text_buffer_get_iter_at_offset(b, &from, offset);
    for (GSList* t = tags; t; t = t->next) gtk_text_buffer_apply_tag(b, GTK_TEXT_TAG(t->data), &from, &at);
    g_slist_free(tags);
    at = from;
  }
  --c.impl().programmatic;
}

std::string readRichField(GtkWidget* w) {
  RichEdit* c = RichEdit::fromWidget(w);
  if (!c) return {};
  std::string text = c->markup(0, "\n");
  if (c->textMode()) return text;
  static const std::string picture = text::lxm_from_unichar(kMarkerPicture, 0, 0);
  for (size_t at = 0; (at = text.find(picture, at)) != std::string::npos; ++at)
    text.replace(at, picture.size(), 1, static_cast<char>(kMarkerByte));
  return text;
}

void writeRichField(GtkWidget* w, const std::string& text) {
  RichEdit* c = RichEdit::fromWidget(w);
  if (!c) return;
  if (c->textMode() != gui::formsTextMode()) c->setTextMode(gui::formsTextMode());
  if (text.starts_with("{\\rtf") || text.starts_with("{\\urtf")) {
    c->setRtf(text);
    return;
  }
  c->setMarkup(text);
  if (c->textMode() || text.find(static_cast<char>(kMarkerByte)) == std::string::npos) return;
  const auto [start, end] = c->selection();
  showMarkerBytes(*c);
  c->setSelection(start, end);
}

// The rich-edit control that has the focus in the active window.
RichEdit* focusedControl() {
  GtkWindow* top = ui::activeToplevel();
  GtkWidget* focus = top ? gtk_window_get_focus(top) : nullptr;
  return focus ? RichEdit::fromWidget(focus) : nullptr;
}

}  // namespace

void installRichEditLayer() {
  ui::setRtfToHtml([](std::string_view rtf) { return text::rtf_read("html", rtf, 0).value_or(std::string()); });
  ui::setHtmlToMarkup([](std::string_view html) { return text::html_to_lxm(html, "lxm", true).value_or(std::string()); });
  ui::setDesktopHtmlToMarkup(text::html_fragment_to_lxm);
  ui::setPlainToMarkup(text::lxm_from_plain_utf8);
  ui::setMarkupToUtf8([](std::string_view lxm) { return text::lxm_to_utf8(lxm); });
  gui::FormFieldFactory rich;
  rich.create = createRichField;
  rich.read = readRichField;
  rich.write = writeRichField;
  rich.append = [](GtkWidget* w, const std::string& text) {
    if (RichEdit* c = RichEdit::fromWidget(w)) c->appendMarkup(text);
  };
  rich.setTextMode = [](GtkWidget* w, bool on) {
    if (RichEdit* c = RichEdit::fromWidget(w)) c->setTextMode(on);
  };
  gui::setRichFieldFactory(std::move(rich));
  gui::kbdSetRichTyping([](GtkWidget* target, std::string_view lxm) {
    RichEdit* c = RichEdit::fromWidget(target);
    if (!c || !gtk_text_view_get_editable(c->view())) return false;
    c->typeMarkup(lxm);
    return true;
  });
  reHooks().consultLink = [](RichEdit& c, const std::string& text, int n) {
    if (gui::LxFrame* f = frameOf(c)) gui::frameConsultLink(*f, text, n);
  };
  reHooks().followLink = [](RichEdit& c, const std::string& word) {
    if (gui::LxFrame* f = frameOf(c)) gui::frameFollowLink(*f, word, c.prop("fno"));
  };
  // CONFIRMBOX marks the focused control around its box.
  static ui::WindowRef marked;
  shell::dialog_hooks().markFocusStolen = [] {
    RichEdit* c = focusedControl();
    marked = c ? c->ref() : ui::WindowRef();
    if (c) c->focusMarkStolen();
  };
  shell::dialog_hooks().restoreFocus = [] {
    auto w = marked.lock();
    marked.reset();
    if (w && !w->destroyed()) static_cast<RichEdit&>(*w).focusRestore();
  };
  gui::setFocusedEditorCommand([](gui::LxFrame& frame, int id) {
    if (!frame.widget()) return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(frame.widget()));
    RichEdit* c = focus ? RichEdit::fromWidget(focus) : nullptr;
    return c && c->command(id);
  });
}

}  // namespace lexmere::textgui
