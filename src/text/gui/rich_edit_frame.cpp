// What ties a rich-edit control to the frame it lives in: the frame's
// formatting tool bar, the character information line, the replacement
// with or without a horizontal scroll bar, and the printing control.
#include "shell/gui/frame.h"
#include "shell/keyboard_layouts.h"
#include "text/encoding_registry.h"
#include "text/gui/format_toolbar.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/gui/rich_edit_impl.h"
#include "text/lxm_codec.h"
#include "text/re_char_info.h"

namespace lexmere::textgui {

using namespace text;

gui::LxFrame* frameOf(RichEdit& c) {
  if (c.destroyed()) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(c.widget());
  if (!top || !gtk_widget_is_toplevel(top)) return nullptr;
  return dynamic_cast<gui::LxFrame*>(ui::Window::fromWidget(top));
}

namespace {

void onHierarchyChanged(GtkWidget*, GtkWidget*, gpointer self) {
  auto& c = *static_cast<RichEdit*>(self);
  auto& d = c.impl();
  if (d.printing) return;
  gui::LxFrame* now = frameOf(c);
  auto was = d.toolbarFrame.lock();
  if (was.get() == now) return;
  if (was && !was->destroyed()) reToolbarUnref(static_cast<gui::LxFrame&>(*was));
  d.toolbarFrame.reset();
  if (now) {
    reToolbarRef(*now);
    d.toolbarFrame = now->ref();
  }
}

// The code of a character in its font: the byte of font 0, the two bytes
// of another font, 0 for a character written as an escape.
unsigned codeInFont(char32_t ch, int font) {
  const std::string bytes = lxm_from_unichar(ch, font, 0);
  if (bytes.empty() || bytes[0] == '{') return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (b(0) >= 1 && b(0) <= 7 && bytes.size() >= 3) return (b(1) << 8) | b(2);
  return b(0);
}

}  // namespace

void connectFrameSignals(RichEdit& c) { g_signal_connect(c.widget(), "hierarchy-changed", G_CALLBACK(onHierarchyChanged), &c); }

void releaseFrame(RichEdit& c) {
  auto was = c.impl().toolbarFrame.lock();
  if (was && !was->destroyed()) reToolbarUnref(static_cast<gui::LxFrame&>(*was));
  c.impl().toolbarFrame.reset();
}

std::string RichEdit::charInfo() {
  auto [start, end] = selection();
  if (start != end) return re_selection_info(end - start);
  if (start == 0) return re_begin_of_text_info();
  const char_format f = impl_->formats.format_at(impl_->iterAt(start - 1));
  const std::string ch = chars(start - 1, start);
  const gunichar code = g_utf8_get_char_validated(ch.c_str(), static_cast<gssize>(ch.size()));
  if (ch.empty() || code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2)) return re_unreadable_char_info();
  if (encoding_is_cjk(code)) {
    unsigned dbcs = 0;
    const std::string reading = encoding_read_cjk_reading(code, encoding_font_get(f.font), &dbcs).value_or("");
    return re_char_info(code, dbcs, reading);
  }
  const std::string lxm = lxm_from_unichar(code, f.font, 0);
  const std::string key = shell::kbd_find_key_for_text(lxm).value_or("");
  return re_char_info(code, codeInFont(code, f.font), key);
}

void RichEdit::showCharInfo() {
  const std::string line = charInfo();
  gui::LxFrame* frame = frameOf(*this);
  auto [start, end] = selection();
  if (start == end && frame) {
    const char_format f = impl_->insertionFormat();
    frame->setStatusPart(2, encoding_font_name(f.font, textMode()).value_or(""));
  }
  if (reHooks().statusText)
    reHooks().statusText(*this, 0, line);
  else if (frame)
    frame->setStatusPart(0, line);
}

std::shared_ptr<RichEdit> RichEdit::recreateWithHScroll(bool on) {
  // The control stays: only its scroll bar and line wrapping change, so the
  // text, properties, selection, focus and modified flag are those of before.
  style_ = on ? (style_ | RE_HSCROLL | RE_AUTOHSCROLL) : (style_ & ~(RE_HSCROLL | RE_AUTOHSCROLL));
  GtkPolicyType vertical;
  gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(widget()), nullptr, &vertical);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget()), on ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER, vertical);
  gtk_text_view_set_wrap_mode(view_, on || !(style_ & RE_MULTILINE) ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
  notifyEvents(RE_ENM_CHANGE);
  setLimit(std::max(limit(), length() * 3 / 2));
  gtk_text_view_scroll_mark_onscreen(view_, gtk_text_buffer_get_insert(buffer_));
  return std::static_pointer_cast<RichEdit>(shared_from_this());
}

std::shared_ptr<RichEdit> RichEdit::createForPrinting(int version) {
  auto c = create(RE_MULTILINE | RE_READONLY, 0, false);
  c->eventMask_ = 0;
  c->impl_->printing = true;
  return c;
}

}  // namespace lexmere::textgui
