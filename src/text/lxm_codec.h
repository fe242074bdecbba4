// Marked-up text (lxm_text) and its conversions to and from Unicode.
//
// lxm_text is a byte string with a character layer and a markup layer. The
// character layer, byte by byte:
//   0x00                  end of text
//   0x01-0x07             font selector: the high bytes that follow belong to
//                         font n (a symbol font's registry number, or the CJK
//                         mode of a CJK font's table)
//   0x7F                  back to font 0 (written before a font-0 high byte
//                         that follows a font run)
//   other bytes < 0x80    end any font run; read in font 0
//   high bytes, font 0    symbol names of font 0
//   high bytes, font n    two bytes; at least 0xA141 read big-endian: a CJK
//                         code of mode n; otherwise a symbol name of font n
//                         (the name starts with the selector n)
//   "{U+XXXX}"            one UTF-16 unit no font holds: exactly "{U+", four
//                         upper-case hex digits and "}"; characters above
//                         U+FFFF are written as two escapes (a surrogate pair)
// A font run may also carry one selector per character (selector, byte,
// byte, selector, byte, byte ...); the decoder reads both forms.
//
// The markup layer (backslash style codes, links, notes, 0x09 tab, 0x0A line
// end, 0x12/0x13 hanging indent, 0x14 table cell, 0x15 forced paragraph,
// 0x1E digits 0x1F footnote number) passes through these conversions as the
// characters it is made of.
//
// Symbol names, multi-character entries and CJK codes come from the font and
// encoding registry (encoding_registry.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexmere::text {

// One conversion's walk over a text.
struct lxm_iter {
  const unsigned char* pos = nullptr;  // read position in the main text
  const unsigned char* end = nullptr;  // end of the main text (first NUL or the end)
  std::string_view expansion;          // value of a matched multi-character entry
  size_t expansion_pos = 0;
  bool expansion_pending = false;
  int font = 0;            // current font of the main text
  int expansion_font = 0;  // current font inside the expansion
  // Output: registry font of the character just returned (0 for ASCII and
  // escapes), and where the last unrecognised two-byte code stands (nullptr
  // after any other character).
  int char_font = 0;
  const unsigned char* unrecognised = nullptr;
  size_t unrecognised_len = 0;
  bool raw = false;
  char32_t replacement = U'?';
  bool utf8 = false;  // plain UTF-8 input
};

// replacement 0 means "?".
lxm_iter lxm_iter_new(std::string_view text, bool raw, char32_t replacement = 0);
// Reads the iterator's text as UTF-8, up to `length` bytes (-1: up to the NUL).
void lxm_iter_set_utf8(lxm_iter& it, std::ptrdiff_t length = -1);
void lxm_iter_reset(lxm_iter& it, std::string_view text);
// The next code point, 0 at the end. Characters written as a surrogate pair
// of escapes come back whole.
char32_t lxm_iter_next(lxm_iter& it);
// Steps over one character of the main text: the bytes that stand for it,
// a multi-character entry's whole, without reading the entry's letters one
// by one (read on, they would take in the character after it).
void lxm_iter_skip_character(lxm_iter& it);

// Whether every byte of the text is plain ASCII that reads as itself (no
// name, multi-character entry, escape, selector or control byte starts
// with it): such a text is its own UTF-8.
bool lxm_reads_as_itself(std::string_view text);
// raw false: full decoding; raw true: the display form of expressions, where
// every byte (selectors and control bytes too) is looked up as a name.
std::string lxm_to_utf8(std::string_view text, bool raw = false);
// UTF-16LE units (characters above U+FFFF as surrogate pairs), no terminator.
std::u16string lxm_to_ucs2(std::string_view text, bool raw = false);

void utf8_to_lxm(std::string_view utf8, std::string& out);
std::string utf8_to_lxm_new(std::string_view utf8);

// The lxm_text of one character for a registry font (-1: any).
std::string lxm_from_unichar(char32_t code, int font, int previous_selector);
// The name of one character in one font, the character itself, or an escape
// (font -1: a code above 0xFF becomes selector, high byte, low byte). In
// no-escape mode a character without a name gives "".
std::string encoding_symbol_name(char32_t code, int font, int selector);
// The code the input band shows: the byte of a one-byte name,
// ((high & 0x7F) << 7) | (low & 0x7F) of a two-byte code, 0 for an escape.
unsigned encoding_char_code(char32_t code, int font, int selector);

// Plain UTF-8 to UTF-16LE (length < 0: up to the NUL). A NULL input is
// refused with the check "str != NULL". Invalid bytes become U+FFFD.
std::optional<std::u16string> utf8_to_ucs2le_fast(const char* str, std::ptrdiff_t length);

// The conversion scope of this thread: deferred names (those beginning with
// 0x11 are written after the next character) and the no-escape flag.
void lxm_convert_begin(bool no_escape);
void lxm_convert_end();

// The .lst replacement pairs applied to the font-0 stretches of a text (for
// RTF export); font runs are copied with one selector per run.
std::string encoding_apply_pairs(std::string_view text);

// UTF-8 helpers shared by the text functions.
void append_utf8(std::string& out, char32_t code);
// Decodes one character at p (< end): the code point and its length, or
// nullopt for an invalid or incomplete sequence.
struct utf8_char {
  char32_t code;
  int length;
};
std::optional<utf8_char> utf8_decode(const unsigned char* p, const unsigned char* end);

}  // namespace lexmere::text
