// The writer that turns what the RTF reader finds into HTML 4.0 (UTF-8):
// styles become B, I, U, SUB, SUP, SMALL and a small-caps SPAN, fonts FONT
// FACE, tables TABLE/TR/TD, paragraphs "<P>". With kReadHtmlDocument the
// result is a whole document with its header.
//
// Hidden text is left out of the page, but for a link's: a blue run that
// starts with hidden text is the program's link, written as an anchor
// whose address is the hidden target.
//
// The elements nest: a FONT holds the styles open in it, and neither is
// left open across a table's boundaries. What is open when a table starts
// is closed before it and opened again inside each cell and after the
// table; a cell closes what it opened before its "</TD>".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "text/text_writer.h"

namespace lexmere::text {

// Appends text with the markup's four characters ("&", "<", ">", '"')
// written as entities.
void html_append_escaped(std::string& out, std::string_view text);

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
  void indent_last_paragraph(text_reader_state& st) override;

 private:
  // The style elements open at one place, outermost first: their style
  // bits. An element ends before the ones around it, so the order is kept.
  struct style_order {
    std::array<unsigned char, 8> bits{};
    size_t count = 0;
  };
  // The inline elements open at one place: a FONT (its registry font, -1
  // for none) around the style elements.
  struct open_elements {
    int font = -1;
    style_order styles;
  };
  open_elements open_now() const { return {font_, styles_}; }
  void append_opening(std::string& to, const open_elements& e);
  void append_closing(std::string& to, const open_elements& e) const;
  // "<FONT FACE = ...>" of a registry font, "" for one without a face.
  const std::string& font_tag(int font);
  void set_style(text_reader_state& st, unsigned bit, bool on);
  // The line goes to the output, after the elements it starts in when a
  // table end closed them.
  void place_line(text_reader_state& st);
  void close_table(text_reader_state& st, std::string_view tag);
  // Cells ended with no row end after them (\cell without \row) make a row.
  void end_open_row(text_reader_state& st);
  // The link run that ends: its text becomes an anchor when it had a target.
  void close_link(text_reader_state& st);

  std::string line_;
  std::vector<std::string> font_tags_;  // by registry font, made on first use
  bool full_document_ = false;
  int font_ = -1;  // registry font of the open FONT element
  style_order styles_;  // the style elements open, of the bits in the state's styles
  // What was open where line_ starts, and whether it is still open at the
  // end of the output (a table's cells close their own elements).
  open_elements line_start_;
  bool line_start_open_ = true;
  bool table_open_ = false;
  // Where in line_ the cell that the last cell end opened begins; npos when
  // no cell has ended since the last row end.
  size_t next_cell_ = std::string::npos;
  // Where in line_ the open link run begins (npos when none is open, or
  // when a line or cell end came inside it), and its hidden target.
  size_t link_start_ = std::string::npos;
  std::string link_target_;
};

}  // namespace lexmere::text
