/*
 * Implements a rich-edit control as a GtkTextBuffer shown in a GtkTextView inside a scrolled
 * window, with an Impl that holds the format table, the undo history and the insertion state.
 * Markup or RTF comes in through a reader that writes into the buffer with a buffer_writer at a
 * temporary mark. Text goes out as markup built from the format table by buffer_to_lxm, and RTF is
 * converted from that markup. Every change the control makes itself raises Impl's programmatic
 * counter for its duration, so those changes can be told apart from typing. Several states are
 * also kept as window properties, all of which onDestroy removes, and a process-wide weak
 * reference records the control that last had the focus.
 */
#include "text/gui/rich_edit.h"

#include <algorithm>

#include "runtime/core/host.h"
#include "shell/gui/frame_commands.h"
#include "text/encoding_registry.h"
#include "text/gui/buffer_walker.h"
#include "text/gui/buffer_writer.h"
#include "text/gui/rich_edit_impl.h"
#include "text/lxm_codec.h"
#include "text/lxm_reader.h"
#include "text/re_edit_rules.h"
#include "text/re_select_between.h"
#include "text/re_word_break.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"

namespace lexmere::textgui {

using namespace text;

namespace {

// The view and the scroller both carry their control's pointer under this key: fromWidget reads it
// and onDestroy clears it.
constexpr const char* kControlKey = "lx-rich-edit";
// A weak reference, so a control that has been freed is never handed out by reLastFocused.
ui::WindowRef g_lastFocused;

// Every property of the layer: all of them go when the control does.
constexpr const char* kLayerProps[] = {"text_mode", "bigText", "combo",  "typed",    "fno",      "browse",
                                       "recno",     "width",   "height", "validate", "data_type", "limit",
                                       "cur_font",  "curfont", "imeOn",  "lastKey",  "lastMod",  "right2left",
                                       "original",  "needle_re", "temp_re", "event_mask", "event_mask_depth",
                                       "freeze_count", "focus_is_stolen", "dialog_open"};

// Walks the UTF-8 one character at a time, so the result has one element per buffer offset. For
// example, "ab" followed by one CJK character gives three code points, matching the offsets 0 to
// 3. The walk stops at the first NUL byte.
std::u32string u32_of(const std::string& utf8) {
  std::u32string out;
  for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) out += static_cast<char32_t>(g_utf8_get_char(p));
  return out;
}

}  // namespace

// ---- process-wide ----

RichEdit* reLastFocused() {
  // A control that is destroyed but still alive through another owner counts as gone too.
  auto w = g_lastFocused.lock();
  return w && !w->destroyed() ? static_cast<RichEdit*>(w.get()) : nullptr;
}

void installKeyRouting();  // rich_edit_keys.cpp
void connectFrameSignals(RichEdit& control);  // rich_edit_frame.cpp
void releaseFrame(RichEdit& control);         // rich_edit_frame.cpp
void connectViewSignals(RichEdit& control);  // rich_edit_keys.cpp

// ---- Impl ----

RichEdit::Impl::Impl(RichEdit& owner, bool textMode) : self(owner), formats(owner.buffer(), textMode) {}

// A negative position means the end of the text. Larger positions are clamped to the int range GTK
// offsets use, and GTK itself turns an offset past the last character into the end iterator.
GtkTextIter RichEdit::Impl::iterAt(long position) const {
  GtkTextIter it;
  if (position < 0)
    gtk_text_buffer_get_end_iter(buffer(), &it);
  else
    gtk_text_buffer_get_iter_at_offset(buffer(), &it, static_cast<int>(std::min<long>(position, INT32_MAX)));
  return it;
}

// The mark has right gravity, so it moves past each piece the writer inserts at it, and later
// pieces follow earlier ones in order. bytes is only the size the writer reserves beforehand. The
// result is the writer's count of what it inserted, which callers use as a length in characters.
long RichEdit::Impl::insertWith(long at, size_t bytes, const std::function<void(text_writer&)>& read) {
  GtkTextIter it = iterAt(at);
  GtkTextMark* mark = gtk_text_buffer_create_mark(buffer(), nullptr, &it, FALSE);
  buffer_writer writer(buffer(), formats, mark, !viewless);
  writer.reserve(bytes);
  ++programmatic;
  read(writer);
  --programmatic;
  gtk_text_buffer_delete_mark(buffer(), mark);
  return writer.inserted();
}

long RichEdit::Impl::insertRtf(std::string_view rtf, long at) {
  // The reservation is half the RTF's size, so 10,000 bytes of RTF reserve 5,000. Marker text
  // collected by the reader is dropped.
  return insertWith(at, rtf.size() / 2, [&](text_writer& w) {
    std::string markers;
    rtf_read(w, rtf, formats.text_mode() ? kReadTextMode : 0u, "\n", markers);
  });
}

long RichEdit::Impl::insertMarkup(std::string_view lxm, bool utf8Input, long at) {
  // The reservation is the markup's size plus an eighth, so 800 bytes reserve 900.
  return insertWith(at, lxm.size() + lxm.size() / 8, [&](text_writer& w) { readMarkup(w, lxm, utf8Input, formats.text_mode()); });
}

void RichEdit::Impl::readMarkup(text_writer& w, std::string_view lxm, bool utf8Input, bool textMode) {
  // Each line end becomes a paragraph. UTF-8 input and raw text mode are added only when asked
  // for.
  unsigned flags = kRtfEveryLineEndIsParagraph | (utf8Input ? kRtfUtf8Input : 0u) | (textMode ? kRtfRaw : 0u);
  std::string markers;
  // Notes go, as they went with the text's RTF.
  std::vector<std::string> notes;
  lxm_read(w, lxm, flags, textMode ? kReadTextMode : 0u, "\n", markers, &notes);
}

void RichEdit::Impl::erase(long start, long end) {
  // An empty or reversed range changes nothing and records no history.
  if (start >= end) return;
  // The deletion is recorded first, while the text it removes is still in the buffer.
  history.record_delete(buffer(), start, end);
  GtkTextIter a = iterAt(start), b = iterAt(end);
  ++programmatic;
  gtk_text_buffer_delete(buffer(), &a, &b);
  --programmatic;
}

// Formats change only at tag toggles, so checking the first character of each run between toggles
// covers the whole range. When no toggle is left, the last run reaches to the end and has already
// been checked.
bool RichEdit::Impl::rangeProtected(long start, long end) const {
  GtkTextIter a = iterAt(start), stop = iterAt(end);
  while (gtk_text_iter_compare(&a, &stop) < 0) {
    if (formats.format_at(a).protect) return true;
    if (!gtk_text_iter_forward_to_tag_toggle(&a, nullptr)) break;
  }
  return false;
}

// A bare caret counts as protected only inside protected text, that is, with protected characters
// on both sides. For example, a caret at 5 with protected characters at 4 and 5 gives true. A
// caret at offset 0 never does.
bool RichEdit::Impl::selectionProtected() const {
  auto [start, end] = self.selection();
  if (start != end) return rangeProtected(start, end);
  if (start == 0) return false;
  return rangeProtected(start - 1, start) && rangeProtected(start, start + 1);
}

// A pending typing format wins. At the start of the text, the first character's format is used
// without its colour, protection, hidden and cell marks. Elsewhere, the format of the character
// before the caret is used.
char_format RichEdit::Impl::insertionFormat() const {
  if (typingFormat) return *typingFormat;
  auto [start, end] = self.selection();
  if (start == 0) {
    if (self.length() == 0) return formats.default_format();
    char_format f = formats.format_at(iterAt(0));
    f.colour = kColourNone;
    f.protect = f.hidden = f.cell = false;
    return f;
  }
  char_format f = formats.format_at(iterAt(start - 1));
  const char_format next = formats.format_at(iterAt(start));
  f.cell = f.hidden = false;
  // A coloured run ends here when the next character differs in colour or there is none. For
  // example, a blue link ending at the caret drops its underline and colour, so new text is not
  // part of the link.
  if (f.colour != kColourNone && (next.colour != f.colour || start >= self.length())) {
    // At the end of a link, a footnote number or a special code, typing
    // goes on in plain text.
    if (f.colour == kColourBlue) f.styles &= ~kStyleUnderline;
    if (f.colour == kColourGreen) f.styles &= ~kStyleSuper;
    f.colour = kColourNone;
    f.protect = false;
  }
  return f;
}

// The focus is marked as stolen so that it can return to the view after the message box. No is the
// default answer.
bool RichEdit::Impl::confirmProtected() {
  self.focusMarkStolen();
  const int answer = xb::host().messageBox(kReProtectedQuestion, "Warning", xb::Buttons::YesNo, xb::Icon::Warning,
                                           xb::ID_NO);
  self.focusRestore();
  return answer == xb::ID_YES;
}

// onChange fires only when the event mask includes change events and a callback is set.
void RichEdit::Impl::notifyChange() {
  if ((self.eventMask() & RE_ENM_CHANGE) && self.onChange) self.onChange(self);
}

// ---- creation ----

RichEdit::RichEdit(unsigned style, int id, bool textMode) : ui::Window("RichEdit"), id_(id), style_(style) {
  buffer_ = gtk_text_buffer_new(nullptr);  // the control's own reference, given up in ~RichEdit
  view_ = GTK_TEXT_VIEW(gtk_text_view_new_with_buffer(buffer_));
  scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  // A multiline control without horizontal scrolling wraps at words, or at characters when a word
  // does not fit. Any other control does not wrap.
  const bool multiline = style & RE_MULTILINE;
  const bool hscroll = style & (RE_HSCROLL | RE_AUTOHSCROLL);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), hscroll ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
                                 multiline ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller_), GTK_SHADOW_IN);
  gtk_text_view_set_wrap_mode(view_, multiline && !hscroll ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
  // Tab is not taken as text, so it moves the focus as it does in a form.
  gtk_text_view_set_accepts_tab(view_, FALSE);
  gtk_text_view_set_editable(view_, !(style & RE_READONLY));
  gtk_container_add(GTK_CONTAINER(scroller_), GTK_WIDGET(view_));
  // The keyboard belongs to the text: focus given to the control (by a
  // form, a mnemonic or Tab) goes to its view, never to the scroller,
  // where the keys would scroll or be lost and typing would land at the
  // start of the text.
  gtk_widget_set_can_focus(scroller_, FALSE);
  // Connected after the default handler, so the view takes the focus last.
  g_signal_connect_after(scroller_, "grab-focus",
                         G_CALLBACK(+[](GtkWidget*, gpointer view) { gtk_widget_grab_focus(GTK_WIDGET(view)); }),
                         view_);
  gtk_widget_show_all(scroller_);
  // Both widgets carry the pointer, so fromWidget finds the control starting from either of them.
  g_object_set_data(G_OBJECT(view_), kControlKey, this);
  g_object_set_data(G_OBJECT(scroller_), kControlKey, this);
  attach(scroller_);
  // Impl is built from buffer(), so it comes after the buffer exists. Properties and signals that
  // rely on it follow.
  impl_ = std::make_unique<Impl>(*this, textMode);
  setProp("text_mode", textMode ? 1 : 0);
  setProp("limit", kReTextLimit);
  setZoom(gui::zoomLevel());  // the View menu's zoom
  connectViewSignals(*this);
  connectFrameSignals(*this);
}

// Key routing is set up before the first control exists. Link and protected-text events are on
// from the start.
std::shared_ptr<RichEdit> RichEdit::create(unsigned style, int id, bool textMode) {
  installKeyRouting();
  auto control = ui::createWindow<RichEdit>(style, id, textMode);
  control->notifyEvents(RE_ENM_LINK | RE_ENM_PROTECTED);
  return control;
}

// The text goes in one deletion before the buffer does: a buffer finalized
// with a tagged text first takes each format tag off it toggle by toggle,
// about ten times as long as the deletion for a large text. Nothing can
// read the text through the control any more, and its view, if it is still
// there, is going with it.
RichEdit::~RichEdit() {
  // Handlers connected with this control as their data go first, so the deletion below cannot call
  // back into a control that is being torn down.
  g_signal_handlers_disconnect_by_data(buffer_, this);
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buffer_, &a, &b);
  gtk_text_buffer_delete(buffer_, &a, &b);
  g_object_unref(buffer_);
}

// Walks up through the parents, so any widget inside the control maps to it. The first widget
// carrying the key decides, and a destroyed control gives nullptr instead of a search further up.
RichEdit* RichEdit::fromWidget(GtkWidget* w) {
  for (; w; w = gtk_widget_get_parent(w))
    if (auto* c = static_cast<RichEdit*>(g_object_get_data(G_OBJECT(w), kControlKey))) return c->destroyed() ? nullptr : c;
  return nullptr;
}

// After this, fromWidget no longer finds the control, and no callback, validator or saved text
// keeps anything alive.
void RichEdit::onDestroy() {
  releaseFrame(*this);
  for (const char* p : kLayerProps) removeProp(p);
  if (view_) g_object_set_data(G_OBJECT(view_), kControlKey, nullptr);
  if (scroller_) g_object_set_data(G_OBJECT(scroller_), kControlKey, nullptr);
  original_.clear();
  impl_->validator = nullptr;
  onLink = nullptr;
  onChange = nullptr;
  onSelectionChange = nullptr;
  onMaxText = nullptr;
  noteDocument = nullptr;
}

// ---- text ----

long RichEdit::length() const { return gtk_text_buffer_get_char_count(buffer_); }

// When bit 0x10 is set, a text-mode control does not get kReadTextMode added. The bit is then
// cleared, so the converter never sees it.
std::string RichEdit::markup(unsigned conversionFlags, std::string_view lineEnd, bool selectionOnly) {
  if (!(conversionFlags & 0x10) && textMode()) conversionFlags |= kReadTextMode;
  conversionFlags &= ~0x10u;
  // The whole text of a control showing notes goes through markupWithNotes instead of the buffer
  // bounds.
  if (!selectionOnly && impl_->showsNotes) return impl_->markupWithNotes(conversionFlags, lineEnd);
  GtkTextIter a, b;
  if (selectionOnly) {
    gtk_text_buffer_get_selection_bounds(buffer_, &a, &b);
  } else {
    gtk_text_buffer_get_bounds(buffer_, &a, &b);
  }
  return buffer_to_lxm(impl_->formats, a, b, conversionFlags, lineEnd);
}

std::string RichEdit::rangeMarkup(long start, long end, std::string_view lineEnd) {
  const unsigned flags = kReadParIsSpace | (textMode() ? kReadTextMode : 0u);
  // The whole text (start 0, negative end) goes through markup. Bit 0x10 keeps the flags chosen
  // here, and the notes path still applies.
  if (start == 0 && end < 0) return markup(flags | 0x10, lineEnd);
  GtkTextIter a = impl_->iterAt(std::max(0L, start)), b = impl_->iterAt(end);
  // Ordering the iterators lets callers pass the range in either direction.
  gtk_text_iter_order(&a, &b);
  return buffer_to_lxm(impl_->formats, a, b, flags, lineEnd);
}

void RichEdit::setMarkup(std::string_view text, bool utf8Input, bool replaceSelection) {
  // Replacing the whole text while notes are shown goes through setMarkupShowingNotes.
  if (!replaceSelection && impl_->showsNotes) {
    impl_->setMarkupShowingNotes(text, utf8Input);
    return;
  }
  replaceText(replaceSelection, [&](long at) { return impl_->insertMarkup(text, utf8Input, at); });
}

void RichEdit::setRtf(std::string_view rtf, bool replaceSelection) {
  replaceText(replaceSelection, [&](long at) { return impl_->insertRtf(rtf, at); });
}

void RichEdit::replaceText(bool replaceSelection, const std::function<long(long at)>& insert) {
  Impl& d = *impl_;
  // Selection replacement is one undo group of erase plus insert, with the caret after the new
  // text. For example, replacing 3 to 6 with 5 characters leaves the caret at 8.
  if (replaceSelection) {
    auto [start, end] = selection();
    // Stream-in over a selection with protected text is refused silently.
    if (start != end && d.rangeProtected(start, end)) return;
    // Opening a group makes the erase and the insert undo as one step.
    d.history.open();
    d.erase(start, end);
    const long n = insert(start);
    d.history.record_insert(start, n);
    d.history.close();
    setCaret(start + n);
  } else {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer_, &a, &b);
    ++d.programmatic;
    gtk_text_buffer_delete(buffer_, &a, &b);
    --d.programmatic;
    // A whole new text is made without the view: it lays out the text once
    // it is back, instead of following every run of the filling.
    gtk_text_view_set_buffer(view_, nullptr);
    d.viewless = true;
    insert(0);
    d.viewless = false;
    gtk_text_view_set_buffer(view_, buffer_);
    // A new whole text starts with an empty history, so undo cannot bring back the old text.
    d.history.clear();
    setCaret(0);
  }
  d.typingFormat.reset();
  // A text set by the program may be longer than the limit typing keeps to.
  if (length() > limit()) setLimit(length());
  // Replacing a selection marks the text modified, while a whole new text keeps the earlier state.
  d.modified = replaceSelection || d.modified;
  d.notifyChange();
}

void RichEdit::appendMarkup(std::string_view text) {
  Impl& d = *impl_;
  // -1 inserts at the end of the text.
  const long n = d.insertMarkup(text, false, -1);
  if (length() > limit()) setLimit(length());
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer_, &end);
  ++d.programmatic;
  gtk_text_buffer_place_cursor(buffer_, &end);
  --d.programmatic;
  if (n > 0) d.notifyChange();
  // At most one scroll is queued per frame however many appends come before it. The scroll waits
  // for the next frame, when the new text has been laid out.
  if (d.scrollPending) return;
  d.scrollPending = true;
  gtk_widget_add_tick_callback(
      GTK_WIDGET(view_),
      [](GtkWidget* view, GdkFrameClock*, gpointer self) -> gboolean {
        auto* c = static_cast<RichEdit*>(self);
        c->impl().scrollPending = false;
        gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(c->buffer()));
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void RichEdit::replaceRangeMarkup(std::string_view text, long start, long end) {
  // Afterwards the selection runs from one character before start to the end of the insertion. For
  // example, replacing 4 to 9 with three characters selects 3 to 7, and a start of 0 selects from
  // 0.
  const long p = start < 1 ? 0 : start - 1;
  setSelection(start, end);
  setMarkup(text, false, true);
  const long insertionEnd = selection().second;
  setSelection(p, insertionEnd);
}

// The markup is taken with flags 0, so text mode comes from the control.
std::string RichEdit::rtf(bool selectionOnly) {
  // Plain RTF (characters as \u escapes) that other programs read too.
  const std::string lxm = markup(0, "\n", selectionOnly);
  rtf_out ctx(textMode(), false);
  return lxm_to_rtf(lxm, ctx, kRtfHeader | kRtfEveryLineEndIsParagraph | (textMode() ? kRtfRaw : 0u));
}

// A negative end means the end of the text, and the two ends may come in either order.
std::string RichEdit::chars(long start, long end) const {
  GtkTextIter a = impl_->iterAt(std::max(0L, start)), b = impl_->iterAt(end);
  gtk_text_iter_order(&a, &b);
  gchar* s = gtk_text_iter_get_text(&a, &b);
  std::string out = s;
  g_free(s);
  return out;
}

// ---- selection ----

std::pair<long, long> RichEdit::selection() const {
  GtkTextIter a, b;
  gtk_text_buffer_get_selection_bounds(buffer_, &a, &b);
  return {gtk_text_iter_get_offset(&a), gtk_text_iter_get_offset(&b)};
}

void RichEdit::setSelection(long start, long end) {
  GtkTextIter a = impl_->iterAt(start), b = impl_->iterAt(end);
  // GTK takes the caret position first, so passing b before a puts the caret at end.
  gtk_text_buffer_select_range(buffer_, &b, &a);  // the caret at the end, as the classic control has it
}

void RichEdit::setCaretInView(long position) {
  setCaret(position);
  scrollToCaret();
}

void RichEdit::scrollToCaret() { gtk_text_view_scroll_mark_onscreen(view_, gtk_text_buffer_get_insert(buffer_)); }

bool RichEdit::selectBetween(std::string_view opening, std::string_view closing, bool include) {
  // The predicate treats a range as a cell boundary when it contains a tab and the format at its
  // start has a row of zero or more. The search starts from the end of the selection.
  const std::u32string all = u32_of(chars(0, -1));
  re_line_text line{all, [this](long a, long b) {
                      const std::u32string part = u32_of(chars(a, b));
                      return part.find(U'\t') != std::u32string::npos && impl_->formats.format_at(impl_->iterAt(a)).row >= 0;
                    }};
  auto range = re_between(line, selection().second, u32_of(std::string(opening)), u32_of(std::string(closing)), include);
  if (!range) return false;
  setSelection(range->first, range->second);
  return true;
}

// A word is the text between spaces, without the spaces themselves.
void RichEdit::selectWord() { selectBetween(" ", " ", false); }

// Selects from the start of the caret's line to the start of the next line, or to the end of the
// text on the last line, with the caret at the end.
void RichEdit::selectLine() {
  GtkTextIter caret, a, b;
  gtk_text_buffer_get_iter_at_mark(buffer_, &caret, gtk_text_buffer_get_insert(buffer_));
  a = caret;
  gtk_text_iter_set_line_offset(&a, 0);
  b = a;
  if (!gtk_text_iter_forward_line(&b)) gtk_text_buffer_get_end_iter(buffer_, &b);
  gtk_text_buffer_select_range(buffer_, &b, &a);
}

std::string RichEdit::wordAtCaret() {
  auto [start, end] = selection();
  // A caret right after a CJK character selects just that character, since such text has no spaces
  // between words. Otherwise an empty selection becomes the word around the caret.
  if (start == end && start > 0) {
    const std::u32string before = u32_of(chars(start - 1, start));
    if (!before.empty() && encoding_is_cjk(before[0])) setSelection(start - 1, start);
  }
  if (selection().first == selection().second) selectWord();
  return markup(kReadParIsSpace, "\r\n", true);
}

std::string RichEdit::selectionOrBetween(std::string_view opening, std::string_view closing) {
  auto [start, end] = selection();
  // An existing selection is kept. Otherwise the text between the delimiters is selected, falling
  // back to the word.
  if (start == end && !selectBetween(opening, closing, false)) selectWord();
  return markup(kReadParIsSpace, "\r\n", true);
}

char32_t RichEdit::charBeforeCaret() const {
  const long caret = selection().second;
  // The caret at the start of the text gives 0.
  if (caret <= 0) return 0;
  const std::string ch = chars(caret - 1, caret);
  return ch.empty() ? 0 : static_cast<char32_t>(g_utf8_get_char(ch.c_str()));
}

bool RichEdit::findAndPlaceCaret(std::string_view text) {
  GtkTextIter start, hit, hitEnd;
  gtk_text_buffer_get_start_iter(buffer_, &start);
  const std::string needle(text);
  // Searches from the start of the text, so the first occurrence wins. The caret is placed at the
  // start of the match, and an empty needle finds nothing.
  if (needle.empty() || !gtk_text_iter_forward_search(&start, needle.c_str(), GTK_TEXT_SEARCH_TEXT_ONLY, &hit, &hitEnd, nullptr))
    return false;
  gtk_text_buffer_place_cursor(buffer_, &hit);
  return true;
}

std::pair<int, int> RichEdit::posFromChar(long index) const {
  GtkTextIter it = impl_->iterAt(index);
  GdkRectangle r;
  gtk_text_view_get_iter_location(view_, &it, &r);
  int x = 0, y = 0;
  // The character's buffer position is turned into coordinates in the view widget's own window.
  gtk_text_view_buffer_to_window_coords(view_, GTK_TEXT_WINDOW_WIDGET, r.x, r.y, &x, &y);
  return {x, y};
}

std::optional<std::pair<long, long>> RichEdit::linkRange() {
  const format_table& f = impl_->formats;
  // A link character must be both a link and underlined.
  auto isLink = [&](long at) {
    const char_format c = f.format_at(impl_->iterAt(at));
    return c.link() && (c.styles & kStyleUnderline);
  };
  long start = selection().first;
  const long n = length();
  // The selection's start must itself be on a link, so a caret at the end of the text gives
  // nothing. The range then grows both ways. For example, a link at 3 to 8 with the caret at 5
  // gives (3, 8).
  if (start >= n || !isLink(start)) return std::nullopt;
  long end = start;
  while (start > 0 && isLink(start - 1)) --start;
  while (end < n && isLink(end)) ++end;
  return std::make_pair(start, end);
}

// ---- state ----

void RichEdit::setTextMode(bool on) {
  if (on == textMode()) return;
  const bool wasModified = modified();
  // The text is read in the old mode, since turning the mode on means it was off. Bit 0x10 keeps
  // the flag exactly as given here. The text is then set again in the new mode, and the modified
  // state is put back.
  const std::string text = markup(on ? 0x10u : 0x10u | kReadTextMode, "\n");
  setProp("text_mode", on ? 1 : 0);
  impl_->formats.set_text_mode(on);
  setMarkup(text);
  setModified(wasModified);
}

bool RichEdit::modified() const { return impl_->modified; }

void RichEdit::setModified(bool on) {
  // A control showing notes keeps its text with them: their RTF has none.
  if (!on) original_ = impl_->showsNotes ? markup() : rtf();
  impl_->modified = on;
}

void RichEdit::setReadOnly(bool on) { gtk_text_view_set_editable(view_, !on); }

void RichEdit::setZoom(int factor) {
  // The ratio is derived from the zoom factor and half the encoding's default size.
  const re_zoom_ratio z = re_zoom(factor, encoding_default_size() / 2);
  impl_->formats.set_zoom(z.numerator, z.denominator);
}

void RichEdit::fitSize(const GdkRectangle& request, GtkWidget* parent) {
  // The height is clipped to the parent's height. For example, y 10 with height 100 inside a
  // parent 80 high gives 70. The width is the width property less one, and both sizes are at least
  // 1.
  int bottom = request.y + request.height;
  if (parent) bottom = std::min(bottom, gtk_widget_get_allocated_height(parent));
  gtk_widget_set_size_request(widget(), static_cast<int>(std::max<intptr_t>(1, prop("width") - 1)),
                              std::max(1, bottom - request.y));
}

void RichEdit::setValidator(Validator v) {
  impl_->validator = std::move(v);
  if (impl_->validator)
    setProp("validate", 1);
  else
    removeProp("validate");
}

bool RichEdit::validate() {
  if (!impl_->validator) return true;
  // Removed while the callback runs: a message box inside cannot re-enter.
  Validator v = std::move(impl_->validator);
  impl_->validator = nullptr;
  removeProp("validate");
  auto keep = std::static_pointer_cast<RichEdit>(shared_from_this());
  focusMarkStolen();
  const bool ok = v(markup(0, "\n"), *this);
  if (destroyed()) return ok;
  focusRestore();
  // A validator set during the callback is kept instead of the old one.
  if (!impl_->validator) setValidator(std::move(v));
  return ok;
}

void RichEdit::eventMaskPush() {
  // Only the first push saves the live mask as a property. Events then stay off until the matching
  // pop. After push, push, pop, pop, the mask is 0 after the first pop and the original after the
  // second.
  impl_->savedMasks.push_back(eventMask_);
  if (impl_->savedMasks.size() == 1) setProp("event_mask", eventMask_);
  setProp("event_mask_depth", static_cast<intptr_t>(impl_->savedMasks.size()));
  eventMask_ = 0;
}

void RichEdit::eventMaskPop() {
  if (impl_->savedMasks.empty()) return;
  eventMask_ = impl_->savedMasks.back();
  impl_->savedMasks.pop_back();
  if (impl_->savedMasks.empty()) {
    removeProp("event_mask");
    removeProp("event_mask_depth");
  } else {
    setProp("event_mask_depth", static_cast<intptr_t>(impl_->savedMasks.size()));
  }
}

void RichEdit::freeze() {
  // Changes are made synchronously, so nothing is painted meanwhile; the
  // count tells the thaw that ends it to repaint.
  ++impl_->freezeCount;
  setProp("freeze_count", impl_->freezeCount);
}

void RichEdit::thaw(bool repaint) {
  // Extra thaws are ignored. Only the outermost thaw removes the count and repaints.
  if (impl_->freezeCount == 0) return;
  if (--impl_->freezeCount == 0) {
    removeProp("freeze_count");
    if (repaint && view_) gtk_widget_queue_draw(GTK_WIDGET(view_));
  } else {
    setProp("freeze_count", impl_->freezeCount);
  }
}

void RichEdit::focusMarkStolen() {
  // Marks the focus as stolen only when the view has it, so focusRestore does nothing otherwise.
  if (view_ && gtk_widget_has_focus(GTK_WIDGET(view_))) {
    setProp("focus_is_stolen", 1);
    g_object_set_data(G_OBJECT(view_), "focus_is_stolen", GINT_TO_POINTER(1));
  }
}

void RichEdit::focusRestore() {
  if (!prop("focus_is_stolen")) return;
  removeProp("focus_is_stolen");
  if (!view_) return;
  g_object_set_data(G_OBJECT(view_), "focus_is_stolen", nullptr);
  if (!gtk_widget_has_focus(GTK_WIDGET(view_))) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Undo and redo work on the buffer through the history Impl keeps.
bool RichEdit::undo() { return impl_->history.undo(buffer_); }
bool RichEdit::redo() { return impl_->history.redo(buffer_); }
bool RichEdit::canUndo() const { return impl_->history.can_undo(); }
bool RichEdit::canRedo() const { return impl_->history.can_redo(); }

// Only a weak reference is kept, so recording the focus does not keep the control alive.
void noteFocus(RichEdit& control) { g_lastFocused = control.ref(); }

}  // namespace lexmere::textgui
