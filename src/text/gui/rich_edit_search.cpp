// The formatted search over a rich-edit control. The needle given as text
// is kept with the control ("needle_re") between searches; the characters
// a matched piece shows are found through a scratch buffer with no view
// ("temp_re"), gone before the search returns.
#include "text/gui/buffer_writer.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_impl.h"
#include "text/re_search.h"

namespace lexmere::textgui {

using namespace text;

namespace {

std::u32string u32_of(const char* utf8) {
  std::u32string out;
  for (const char* p = utf8; *p; p = g_utf8_next_char(p)) out += static_cast<char32_t>(g_utf8_get_char(p));
  return out;
}

class control_target final : public re_search_target {
 public:
  explicit control_target(RichEdit& c) : c_(c) {}
  long length() override { return c_.length(); }
  std::string range_markup(long start, long end) override { return c_.rangeMarkup(start, end, "\n"); }
  std::u32string range_chars(long start, long end) override {
    GtkTextIter a = c_.impl().iterAt(start), b = c_.impl().iterAt(end);
    gchar* s = gtk_text_iter_get_text(&a, &b);
    std::u32string out = u32_of(s);
    g_free(s);
    return out;
  }
  std::u32string shown_chars(std::string_view markup) override {
    // "temp_re": a buffer without a view, in graphic mode, for this piece only.
    c_.setProp("temp_re", 1);
    GtkTextBuffer* scratch = gtk_text_buffer_new(nullptr);
    std::u32string out;
    {
      format_table formats(scratch, false);
      GtkTextIter end;
      gtk_text_buffer_get_end_iter(scratch, &end);
      GtkTextMark* mark = gtk_text_buffer_create_mark(scratch, nullptr, &end, FALSE);
      buffer_writer writer(scratch, formats, mark);
      RichEdit::Impl::readMarkup(writer, markup, false, false);
      GtkTextIter a, b;
      gtk_text_buffer_get_bounds(scratch, &a, &b);
      gchar* s = gtk_text_iter_get_text(&a, &b);
      out = u32_of(s);
      g_free(s);
    }
    g_object_unref(scratch);
    c_.removeProp("temp_re");
    return out;
  }

 private:
  RichEdit& c_;
};

}  // namespace

bool RichEdit::search(std::string_view needle, bool wildcards, bool matchCase, bool backward, long start, long end) {
  impl_->needle = std::string(needle);
  setProp("needle_re", 1);
  freeze();
  control_target target(*this);
  auto hit = re_search(target, impl_->needle, wildcards, matchCase, backward, start, end);
  if (hit) setSelection(hit->first, hit->second);
  thaw(true);
  return hit.has_value();
}

bool RichEdit::search(RichEdit& needle, bool wildcards, bool matchCase, bool backward, long start, long end) {
  const std::string text = needle.markup(0, "\n");
  freeze();
  control_target target(*this);
  auto hit = re_search(target, text, wildcards, matchCase, backward, start, end);
  if (hit) setSelection(hit->first, hit->second);
  thaw(true);
  return hit.has_value();
}

bool RichEdit::compareFormats(long start, long end, RichEdit& needle, bool wildcards) {
  control_target target(*this);
  return re_compare_formats(target, start, end, needle.markup(0, "\n"), wildcards);
}

}  // namespace lexmere::textgui
