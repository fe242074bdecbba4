// Characters in RTF: how "\u<n>" and "\'xx" escapes are read and written,
// and what a group keeps in force for them (its font row and its \uc
// count). The RTF reader and writer and the footnote passes share them, so
// that a note reads and writes its characters as the main text does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/rtf_scan.h"

namespace lexmere::text {

// A character read from an escape, and the position after the escape.
struct rtf_escaped_char {
  char32_t code = 0;  // 0 when the escape stands for nothing that converts
  size_t end = 0;
};

// The position after the fallback characters that follow a "\u<n>" at pos:
// `count` of them, a "\'xx" counting as one and line ends as none; a
// control word or a brace ends them early. With utf8 a fallback is one
// UTF-8 character, otherwise one byte.
size_t rtf_skip_fallbacks(std::string_view rtf, size_t pos, int count, bool utf8);

// The character of the word u ("\u<n>", n a signed or an unsigned 16-bit
// number) read in rtf, its fallbacks skipped; a surrogate pair written as
// two such words gives one character.
rtf_escaped_char rtf_read_unicode(std::string_view rtf, const rtf_control& u, int fallbacks, bool utf8);

// The character of "\'xx" whose digits start at pos, in a font row's code
// page: the byte itself in a row without one (code page 0), otherwise the
// byte converted from the row's charset, or, in a two-byte code page, the
// code it makes with the "\'yy" after it. Nothing when pos holds no two
// hexadecimal digits.
std::optional<rtf_escaped_char> rtf_read_hex_char(std::string_view rtf, size_t pos, const rtf_font_row& row);

// Row n of a document's font map; for a font the map lacks, or without a
// map, the row a reader makes for it (code page 1252).
const rtf_font_row& rtf_font_row_of(const rtf_font_map* map, int n);

// The bytes of code in a font row's code page, as rtf_read_hex_char reads
// them back; empty when the code page has no such character.
std::string rtf_row_bytes(const rtf_font_row& row, char32_t code);

// "\u<n>" for code, n a signed 16-bit number (beyond U+FFFF two of them, a
// surrogate pair), each followed by `fallbacks` fallback characters for
// readers that skip it, written "\'xx": the ASCII letter the character is
// built on ("e" for "é"), else "?". Without fallbacks a blank ends the
// number, so that a digit after it stays text.
void rtf_append_unicode(std::string& out, char32_t code, int fallbacks);

// The font row and fallback count in force, group by group, as a reader
// meets braces and the words \f<n> and \uc<n>.
class rtf_char_scope {
 public:
  explicit rtf_char_scope(int fallbacks = 1) : stack_{{0, fallbacks}} {}

  void open() { stack_.push_back(stack_.back()); }
  void close() {
    if (stack_.size() > 1) stack_.pop_back();
  }
  void word(const rtf_control& w);
  // For a writer that renumbers the fonts: the row its \f<n> now names.
  void set_row(int row) { stack_.back().row = row; }
  // Follows the braces and words of a span of RTF.
  void follow(std::string_view rtf);

  int row() const { return stack_.back().row; }
  int fallbacks() const { return stack_.back().fallbacks; }

 private:
  struct state {
    int row;
    int fallbacks;
  };
  std::vector<state> stack_;
};

}  // namespace lexmere::text
