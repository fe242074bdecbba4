// The third text writer, "gtk": what the RTF reader finds goes into a GTK
// text buffer as tagged text (text_format_tags.h), at a mark. The reader's
// state is kept as the marked-up-text writer keeps it, so that the buffer
// walker (buffer_walker.h) can give the same marked-up text back.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/gui/text_format_tags.h"
#include "text/text_writer.h"

namespace lexmere::textgui {

class buffer_writer final : public text::text_writer, public text::ascii_run_writer {
 public:
  // Inserts at `at` (the mark moves along with the text). Unless
  // `announce`, the insertions go in without the buffer's "insert-text"
  // signal: for a buffer that no view shows, whose handlers leave the
  // layer's own insertions alone.
  buffer_writer(GtkTextBuffer* buffer, format_table& formats, GtkTextMark* at, bool announce = true);
  std::string_view name() const override { return "gtk"; }

  void set_property(text::text_reader_state& st, int property, int value) override;
  void cell_end(text::text_reader_state& st) override;
  void put_char(text::text_reader_state& st, char32_t code) override;
  void put_ascii(text::text_reader_state& st, std::string_view run) override;
  void begin_document(text::text_reader_state&) override {}
  void line_break(text::text_reader_state& st) override;
  void hyperlink(text::text_reader_state&, std::string_view, std::string_view) override {}
  void end_subsup(text::text_reader_state& st) override;
  void reserved(text::text_reader_state&) override {}
  void paragraph_end(text::text_reader_state& st) override;
  void row_end(text::text_reader_state& st) override;
  void soft_hyphen(text::text_reader_state& st) override;
  void special_code(text::text_reader_state& st, unsigned char byte) override;
  void special_string(text::text_reader_state& st, std::string_view bytes) override;
  void pop_style(text::text_reader_state& st, unsigned saved_styles) override;
  void nb_hyphen(text::text_reader_state& st) override;
  void end_document(text::text_reader_state& st) override { flush(); }
  void drop_empty_style(text::text_reader_state& st) override { flush(); }
  void flush_line(text::text_reader_state& st) override { flush(); }
  void init(text::text_reader_state& st, unsigned flags) override;
  void trim_trailing(text::text_reader_state& st) override;

  // Characters inserted so far.
  long inserted() const { return inserted_; }
  // Room for about this many bytes of text before the insertion.
  void reserve(size_t bytes) { pending_.reserve(std::min(bytes, kFlushBytes + kFlushBytes / 4)); }

 private:
  char_format format_of(const text::text_reader_state& st);
  // The format of a cell mark or line end: no colour run's marks.
  char_format mark_format(const text::text_reader_state& st);
  void add(char32_t code, const char_format& f);
  // Starts a run when f is not the format of the last character.
  void use_format(const char_format& f);
  void add_text(std::string_view ascii, const char_format& f);
  void close_special(text::text_reader_state& st);
  void flush();
  // Cuts the lines of the piece just inserted at `base` that are longer
  // than kLongRun (with what earlier pieces gave of their line) into
  // stretches (see kLongRun); shorter lines, nearly all, get no tag.
  void break_long_lines(long base);
  // Cuts [start, end) of the buffer into stretches of at most kLongRun
  // characters.
  void break_long_runs(long start, long end);

  GtkTextBuffer* buffer_;
  format_table& formats_;
  GtkTextMark* at_;
  bool announce_;
  // The text is inserted in pieces of about kFlushBytes, each piece at
  // once and then the tags of its runs: inserting run by run would cost a
  // buffer change with its signals for every style change, and one piece
  // for a long text would go through memory several times where a short
  // one stays in the cache.
  static constexpr size_t kFlushBytes = 64 * 1024;
  // Pango measures the text of one format as a whole, in an int of 1/1024
  // pixels: a run of some 300,000 characters (a long pasted line) measures
  // past that, its width comes out negative, and its line is then never
  // wrapped and its caret never found. A tag with no appearance of its own
  // over every other stretch of kLongRun characters of a long line (by the
  // stretch's place in the buffer, so that the pieces of one text agree)
  // cuts such runs short; the formats read from the buffer do not see it.
  static constexpr long kLongRun = 8192;
  struct run {
    long start;        // character offset in pending_; the run ends where the next starts
    GtkTextTag* tag;   // nullptr: the plain format
  };
  std::string pending_;  // UTF-8 not inserted yet
  std::vector<run> runs_;
  long pending_chars_ = 0;
  // Bytes of the last line of the pieces inserted, its end not met yet.
  size_t line_bytes_ = 0;
  // The format of the last character added and its tag.
  char_format current_;
  GtkTextTag* current_tag_ = nullptr;
  bool have_current_ = false;
  // The last row's cell edges and their row in the format table.
  std::vector<int> row_edges_;
  int row_ = -1;
  long inserted_ = 0;
  bool special_open_ = false;
  bool cell_pending_ = false;
  bool last_was_paragraph_ = false;
};

}  // namespace lexmere::textgui
