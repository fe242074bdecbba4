// The writer that turns what the RTF reader finds into HTML 4.0 (UTF-8):
// styles become B, I, U, SUB, SUP, SMALL and a small-caps SPAN, fonts FONT
// FACE, tables TABLE/TR/TD, paragraphs "<P>". With kReadHtmlDocument the
// result is a whole document with its header.
#pragma once

#include <string>

#include "text/text_writer.h"

namespace lexmere::text {

class html_writer final : public text_writer {
 public:
  std::string_view name() const override { return "html"; }

  void set_property(text_reader_state& st, int property, int value) override;
  void cell_end(text_reader_state& st) override;
  void put_char(text_reader_state& st, char32_t code) override;
  void begin_document(text_reader_state& st) override;
  void line_break(text_reader_state& st) override;
  void hyperlink(text_reader_state& st, std::string_view target, std::string_view text) override;
  void end_subsup(text_reader_state& st) override;
  void reserved(text_reader_state&) override {}
  void paragraph_end(text_reader_state& st) override;
  void row_end(text_reader_state& st) override;
  void soft_hyphen(text_reader_state& st) override;
  void special_code(text_reader_state& st, unsigned char byte) override;
  void special_string(text_reader_state& st, std::string_view bytes) override;
  void pop_style(text_reader_state& st, unsigned saved_styles) override;
  void nb_hyphen(text_reader_state& st) override;
  void end_document(text_reader_state& st) override;
  void drop_empty_style(text_reader_state& st) override;
  void flush_line(text_reader_state& st) override;
  void init(text_reader_state& st, unsigned flags) override;
  void trim_trailing(text_reader_state& st) override;

 private:
  void set_style(text_reader_state& st, unsigned bit, bool on);
  void close_all(text_reader_state& st, std::string& to);

  std::string line_;
  bool full_document_ = false;
  bool font_open_ = false;
  int font_ = -1;  // registry font of the open FONT element
};

}  // namespace lexmere::text
