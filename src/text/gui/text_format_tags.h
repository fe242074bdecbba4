// The one table that maps marked-up text to the tags of a rich-edit
// control's GTK text buffer. A tag stands for one char_format; a character
// carries the plain format's tag, another format's tag over it, or both
// (the other one wins), so reading the buffer back needs nothing but the
// strongest tag of each run.
//
//   markup                         char_format              shown as
//   \B \I \U \K                    styles bold ... caps     weight, style, underline, small caps
//   \H \L                          styles super / sub       rise and 2/3 scale
//   \C (small size), sizes         size (half-points)       size in points x zoom
//   font selectors, Unicode        font (registry font)     encoding_font_name(font, text_mode)
//   \X<target>text\x               colour 3 (blue) + \U     pure blue (0, 0, 255), underlined;
//                                  hidden for the target    the target part invisible
//   0x1E digits 0x1F               colour 2, protected, \H  green (0, 255, 0) superscript
//   unrecognised code              colour 1, protected      red (255, 0, 0) "<S-hex pairs>"
//   0x14 cells of a row            row (cell edges), cell   tab stops at the cell edges (twips)
//   \Z                             centred                  centred paragraph
//   0x12 hanging indent            indent (twips)           hanging indent
// Colours are the RTF colour-table indices the text layer uses (1 red,
// 2 green, 3 blue).
#pragma once

#include <gtk/gtk.h>

#include <unordered_map>
#include <string>
#include <vector>

namespace lexmere::textgui {

enum run_colour : unsigned char { kColourNone = 0, kColourRed = 1, kColourGreen = 2, kColourBlue = 3 };

struct char_format {
  unsigned styles = 0;  // text::style_bits: bold, italic, underline, small caps, super, sub
  int size = 0;         // half-points; 0 until the table fills in the default
  int font = 0;         // registry font
  unsigned char colour = kColourNone;
  bool protect = false;
  bool hidden = false;
  bool cell = false;    // this tab ends a table cell
  bool centred = false;
  int indent = 0;       // first-line indent of the paragraph (twips)
  int row = -1;         // the row's cell edges (format_table::row_edges), -1 outside tables

  bool operator==(const char_format&) const = default;
  bool link() const { return colour == kColourBlue; }
};

struct char_format_hash {
  size_t operator()(const char_format& f) const;
};

// The format tags of one buffer.
class format_table {
 public:
  format_table(GtkTextBuffer* buffer, bool text_mode);
  format_table(const format_table&) = delete;
  format_table& operator=(const format_table&) = delete;

  GtkTextTag* tag_for(const char_format& f);
  // The format of a tag of this table, or nullptr for any other tag.
  const char_format* format_of(GtkTextTag* tag) const;
  // The format of the character at iter (the default format when none).
  char_format format_at(const GtkTextIter& iter) const;
  char_format default_format() const;

  int row_index(const std::vector<int>& edges);
  const std::vector<int>& row_edges(int row) const;

  bool text_mode() const { return text_mode_; }
  // The faces follow the mode; sizes follow the zoom (numerator over
  // denominator).
  void set_text_mode(bool on);
  void set_zoom(int numerator, int denominator);

 private:
  void render(GtkTextTag* tag, const char_format& f) const;

  GtkTextBuffer* buffer_;
  bool text_mode_;
  int zoom_num_ = 1, zoom_den_ = 1;
  std::vector<char_format> formats_;
  std::vector<GtkTextTag*> tags_;
  std::unordered_map<char_format, int, char_format_hash> by_format_;
  // A tag's format, found at every toggle a reading walks past.
  std::unordered_map<GtkTextTag*, int> by_tag_;
  std::vector<std::vector<int>> rows_;
};

}  // namespace lexmere::textgui
