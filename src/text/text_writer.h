// The output side of the RTF and HTML readers: the readers parse their input
// and call a text_writer, which builds the result. Three writers exist or
// are planned: lxm_writer (marked-up text), html_writer (HTML 4.0) and,
// in the window layer, a writer that fills a GTK text buffer. The core never
// includes GTK: a writer only sees the shared reader state below.
//
// Every operation receives the reader's state record, which holds what the
// reader tracks (groups, fonts, colours, tables, options) and the fields the
// writers share with it (style bits, the current font, the output string).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

// Option flags of rtf_read (rtf_reader.h) and html_to_lxm (html_reader.h).
enum read_flags : unsigned {
  kReadParIsSpace = 0x01,    // the words par and line give spaces
  kReadTextMode = 0x04,      // plain text: no tables, fonts or styles
  kReadWrap = 0x08,          // wrap lines at 80 bytes (lxm writer)
  kReadCollect = 0x20,       // stop at the first unmapped font or unnamed character
  kReadUtf8Out = 0x40,       // the lxm writer writes UTF-8 characters
  kReadByteOrderMark = 0x80, // ... preceded by the UTF-8 byte-order mark
  kReadHtmlDocument = 0x100, // the HTML writer writes a whole document
};

// Properties of set_property.
enum text_property : int {
  kPropPlain = 0,
  kPropBold = 1,
  kPropItalic = 2,
  kPropSubscript = 3,
  kPropSuperscript = 4,
  kPropUnderline = 5,
  kPropColour = 6,      // colour index; 0 closes a colour run
  kPropFont = 7,        // row of the document's font map
  kPropSize = 8,        // half-points
  kPropProtected = 9,
  kPropSmallCaps = 10,
  kPropCentred = 11,    // the paragraph is centred (once per paragraph)
  kPropHidden = 12,     // hidden text (a link's target); the marked-up-text writer keeps it
};

// Style bits (the letters of the marked-up text's style codes).
enum style_bits : unsigned {
  kStyleBold = 1,        // B
  kStyleSmall = 2,       // C
  kStyleSuper = 4,       // H
  kStyleItalic = 8,      // I
  kStyleSmallCaps = 16,  // K
  kStyleSub = 32,        // L
  kStyleUnderline = 64,  // U
  kStyleLink = 128,      // X
};

// One font of an RTF document's font table.
struct rtf_font_row {
  // The registry font (>= 0); -1 when neither the name nor the charset is
  // known; -2 - i when only the charset is, i being its row in the
  // character-set table.
  int registry = -1;
  std::string name;
  int charset = 1;
  int codepage = 1252;
};
// Rows by RTF font number (documents number their fonts sparsely).
using rtf_font_map = std::map<int, rtf_font_row>;

// The registry font a row stands for when characters are encoded: rows
// without a registry font mean font 0.
inline int rtf_row_font(const rtf_font_row& row) { return row.registry >= 0 ? row.registry : 0; }

struct text_reader_state {
  unsigned flags = 0;
  bool text_mode() const { return (flags & kReadTextMode) != 0; }
  std::string line_end = "\n";
  std::string* output = nullptr;  // the product; readers put their markers here too

  // Colour indices of the document's colour table; -1 until it names them.
  int red = -1, green = -1, blue = -1;
  rtf_font_map font_map;
  int font_row = 0;          // the current row of font_map
  int default_font_row = 0;  // \deff

  int font = 0;        // current registry font; -1 inside footnote and special runs
  int saved_font = 0;  // the font of before the open colour run
  int size = 24;       // half-points
  unsigned styles = 0;
  int colour = 0;      // colour of the open colour run, 0 when none
  bool protect = false;
  bool hidden = false;  // \v: a writer that leaves hidden text out reads it here

  int first_line_indent = 0;
  bool centred = false;
  bool inside_table = false;
  bool row_ended = false;
  std::vector<int> cell_edges;  // twips, at most kMaxCellEdges
  size_t cell_count = 0;        // cells ended in the current row

  bool stop = false;   // collect mode: the writer met a character it cannot name
  int progress = 0;    // collect mode: percent of the input read
  // Set by the lxm writer when the text starts with a forced paragraph: the
  // words par and line end paragraphs from then on.
  bool paragraphs_forced = false;

  const rtf_font_row& current_row();  // created on demand
};

constexpr size_t kMaxCellEdges = 256;

// The twenty operations, in their slot order.
class text_writer {
 public:
  virtual ~text_writer() = default;
  virtual std::string_view name() const = 0;

  virtual void set_property(text_reader_state& st, int property, int value) = 0;  // 0
  virtual void cell_end(text_reader_state& st) = 0;                                // 1
  virtual void put_char(text_reader_state& st, char32_t code) = 0;                 // 2
  virtual void begin_document(text_reader_state& st) = 0;                          // 3
  virtual void line_break(text_reader_state& st) = 0;                              // 4
  virtual void hyperlink(text_reader_state& st, std::string_view target, std::string_view text) = 0;  // 5
  virtual void end_subsup(text_reader_state& st) = 0;                              // 6
  virtual void reserved(text_reader_state& st) = 0;                                // 7
  virtual void paragraph_end(text_reader_state& st) = 0;                           // 8
  virtual void row_end(text_reader_state& st) = 0;                                 // 9
  virtual void soft_hyphen(text_reader_state& st) = 0;                             // 10
  virtual void special_code(text_reader_state& st, unsigned char byte) = 0;        // 11
  virtual void special_string(text_reader_state& st, std::string_view bytes) = 0;  // 12
  virtual void pop_style(text_reader_state& st, unsigned saved_styles) = 0;        // 13
  virtual void nb_hyphen(text_reader_state& st) = 0;                               // 14
  virtual void end_document(text_reader_state& st) = 0;                            // 15
  virtual void drop_empty_style(text_reader_state& st) = 0;                        // 16
  virtual void flush_line(text_reader_state& st) = 0;                              // 17
  virtual void init(text_reader_state& st, unsigned flags) = 0;                    // 18
  virtual void trim_trailing(text_reader_state& st) = 0;                           // 19

  // The text ends inside a paragraph that holds text: a first-line indent
  // marks it as a paragraph end would, just before the last flush_line. A
  // writer that keeps the indent in each run's format has nothing to add.
  virtual void indent_last_paragraph(text_reader_state&) {}
};

// What a group of RTF saves of the reading state when it opens, and gives
// back when it closes: styles and colour through the writer (a footnote
// number or link opened inside a superscript or underlined group stays
// open until that style ends), the rest directly.
struct text_group_state {
  int font, saved_font;
  unsigned styles;
  int size, colour;
  bool protect;
  bool hidden;
  int font_row;

  static text_group_state save(const text_reader_state& st) {
    return {st.font, st.saved_font, st.styles, st.size, st.colour, st.protect, st.hidden, st.font_row};
  }
  void restore(text_writer& w, text_reader_state& st) const;
};

// A text writer that can also take a run of printable ASCII characters
// at once, as put_char would take them one by one; readers that find such
// runs give them whole (the text's bulk, so this is where time goes).
class ascii_run_writer {
 public:
  virtual void put_ascii(text_reader_state& st, std::string_view run) = 0;

 protected:
  ~ascii_run_writer() = default;
};

// "lxm" or "html"; nullptr for any other name.
std::unique_ptr<text_writer> make_text_writer(std::string_view name);

}  // namespace lexmere::text
