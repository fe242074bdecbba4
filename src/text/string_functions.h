// The byte-wise string functions of marked-up text, as C++ functions. The
// script-level functions of the same names (text_functions.h) call these;
// native code calls them directly.
//
// They know the conventions of lxm_text (lxm_codec.h): font selectors 1-7
// and their two-byte characters, the 0x1D prefix of two-byte font-0 names,
// the backslash style codes, and the legacy single-byte page of font 0 with
// Cyrillic capitals at 0x80-0x9F, small letters at 0xA0-0xAF and 0xE0-0xEF,
// accented vowels and diacritics in 0xB0-0xDF and 0xF0-0xFF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

// ---- markup ----
// Without style codes: "\" and one of BbCcHhIiKkLlRrSsUuWwxZz removed, "\X"
// and a digit removed (the link text stays; "\X<" stays), CR before LF
// removed. "\\" (a literal backslash) is kept as it is.
std::string destyle(std::string_view text);
// Plain text for other programs: destyle's result without the hidden part
// of every link ("\X" with its kind byte and "<target>"; the link text
// stays), without footnote numbers (0x1E digits 0x1F) and without the note
// blocks that follow the main text ("\N" digits ... to the end; the line
// ends before them go too).
std::string without_markup(std::string_view text);
// One selector per character inside font runs (selector, byte, byte); a
// byte 0x08-0x7F ends a run. Texts shorter than 2 bytes come back as they are.
std::string cvtran(std::string_view text);
// The inverse: one selector per run.
std::string cvdetran(std::string_view text);
// Without empty style pairs ("\B\b" ...), a style-on code at the very end
// and a style-off code at the very start.
std::string lxfixstyle(std::string_view text);

// ---- letters of the legacy page ----
// Upper case for matching: font runs and 0x1D with its letter unchanged; in
// font 0 a-z, 0xA0-0xAF and 0xE0-0xEF to their capitals.
std::string lxupper(std::string_view text);
// a-z and the Cyrillic small letters to capitals, no font handling.
void refupper(std::string& text);
std::string rupper(std::string_view text);  // Cyrillic only
std::string rlower(std::string_view text);
bool is_rupper(std::string_view text);   // first byte 0x80-0x9F
bool is_letter(std::string_view text);   // first byte >= 0x80 or an ASCII letter
bool is_alpha(std::string_view text);    // first byte not punctuation, digit or a legacy sign
bool has_selector(std::string_view text);  // any byte 1-7
// Unicode lower case of UTF-8 text; bytes that are not UTF-8 stay as they are.
std::string utf8_lower(std::string_view utf8);
// Latin look-alikes outside "{U+...}" escapes turned into Cyrillic letters.
std::string latin_to_cyrillic(std::string_view text);
// Between the legacy page and Windows-1251 (to_windows true: legacy to
// Windows); text between "<F" and the next "</" is copied unchanged.
std::string transcr(std::string_view text, bool to_windows);
bool is_vowel_byte(unsigned char b);
// Byte n (1-based, negative from the end) is a vowel; false outside the text.
bool voc(std::string_view text, long n);
std::string vocsound(std::string_view text);
// The precomposed accented letters of the legacy page as base letter plus
// accent, up to the first 0x05.
std::string acctowin(std::string_view text);

// ---- searching and cutting ----
// Every occurrence of item removed, from the left.
std::string remove_all(std::string_view text, std::string_view item);
std::string extract(std::string_view text, std::string_view list, std::string_view delimiter);
std::string extr_dbcs(std::string_view text, std::string_view list);
long charstart(std::string_view text, unsigned low, unsigned high);   // 1-based, 0 when none
long beginat(std::string_view text, std::string_view sub, long from);  // from `from` = 1; -1 when absent
long howmany(std::string_view text, std::string_view sub);             // overlapping ones too
std::string rdelete(std::string_view text, std::string_view set);
std::string reverse_bytes(std::string_view text);
// The pieces that end with the delimiter (a last piece without one is not a piece).
std::vector<std::string> delimited_pieces(std::string_view text, std::string_view delimiter);
// From start (1-based) up to the next delimiter; "" when there is none.
std::string substr_to(std::string_view text, long start, std::string_view delimiter);

// ---- bit sets (bits numbered from 0, the most significant bit of each byte first) ----
std::string orbit(std::string_view a, std::string_view b);
std::string addbit(std::string_view a, std::string_view b);
long findnext(std::string_view bits, long n);  // next set bit after n; 0 when none

// ---- table columns ----
// Aligns lines[first..last] (0-based, inclusive) into columns marked by 0x14.
// zero_width: bytes that take no column; wide_pairs: two-byte codes of font
// runs that take two columns.
void tabord(std::vector<std::string>& lines, size_t first, size_t last, std::string_view zero_width,
            std::string_view wide_pairs);
std::string tabulate(std::string_view text);
std::string untabulate(std::string_view text);

}  // namespace lexmere::text
