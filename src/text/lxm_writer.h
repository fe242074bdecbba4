// The writer that turns what the RTF and HTML readers find into marked-up
// text (lxm_codec.h): character properties become the backslash style codes,
// the footnote colour run becomes a footnote number (0x1E digits 0x1F), the
// link colour run a link ("\X" ... "\x"), red protected runs raw bytes,
// tables rows of 0x14-separated cells, and characters are encoded through
// the font registry for the current font.
#pragma once

#include <array>
#include <string>

#include "text/text_writer.h"

namespace lexmere::text {

class lxm_writer final : public text_writer, public ascii_run_writer {
 public:
  std::string_view name() const override { return "lxm"; }

  void set_property(text_reader_state& st, int property, int value) override;
  void cell_end(text_reader_state& st) override;
  void put_char(text_reader_state& st, char32_t code) override;
  void put_ascii(text_reader_state& st, std::string_view run) override;
  void begin_document(text_reader_state&) override {}
  void line_break(text_reader_state& st) override;
  void hyperlink(text_reader_state&, std::string_view, std::string_view) override {}
  void end_subsup(text_reader_state& st) override;
  void reserved(text_reader_state&) override {}
  void paragraph_end(text_reader_state& st) override;
  void row_end(text_reader_state& st) override;
  void soft_hyphen(text_reader_state& st) override;
  void special_code(text_reader_state& st, unsigned char byte) override;
  void special_string(text_reader_state& st, std::string_view bytes) override;
  void pop_style(text_reader_state& st, unsigned saved_styles) override;
  void nb_hyphen(text_reader_state& st) override;
  void end_document(text_reader_state&) override {}
  void drop_empty_style(text_reader_state& st) override;
  void flush_line(text_reader_state& st) override;
  void init(text_reader_state& st, unsigned flags) override;
  void trim_trailing(text_reader_state& st) override;
  void indent_last_paragraph(text_reader_state& st) override;

  const std::string& line() const { return line_; }
  // For the HTML reader: a container without cells leaves no row, and a
  // text that ends in white space loses its last blank.
  void discard_line();
  void drop_final_blank();

 private:
  void style_code(text_reader_state& st, char letter);
  void close_colour_run(text_reader_state& st);
  void append_encoded(text_reader_state& st, const std::string& text);
  void recompress(text_reader_state& st);
  void collect_record(text_reader_state& st, char32_t code);
  void wrap(text_reader_state& st);
  void reset_line_tracking();
  std::string& output(text_reader_state& st);

  std::string line_;             // the current line, flushed at paragraph and row ends
  int selector_ = 0;             // font selector in force at the end of the line (0: font 0)
  ptrdiff_t selector_change_ = -1;  // where the selector last changed in the line
  size_t last_break_ = 0;        // after the last automatic line break
  size_t last_cell_end_ = 0;     // line length at the last cell end of this row
  bool cell_in_row_ = false;
  bool utf8_ = false;
  bool byte_order_mark_ = false;
  // Last bytes of the values of multi-character entries: only a line ending
  // in one of them can end with such a value.
  std::array<bool, 256> value_tail_{};
  bool has_values_ = false;
  bool deferred_pending_ = false;  // a deferred name waits for the next character
};

// Columns a line of marked-up text takes in a table: style codes take none;
// in UTF-8 each character that is not zero-width takes one; otherwise, in
// the one-selector-per-character form, a selector and its two-byte character
// take three and every other byte one.
size_t lxm_visible_width(std::string_view line, bool utf8);

}  // namespace lexmere::text
