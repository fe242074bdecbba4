// Marked-up text (lxm_codec.h) to RTF in the program's own dialect, which
// the RTF reader (rtf_reader.h) turns back into the same text:
//   \B \b \I \i \U \u   \b1{} \b0{} \i1{} \i0{} \ul1{} \ul0{}
//   \H \L / \h \l       \super{} \sub{} / \nosupersub{}
//   \C \c               \fs<small>{} \fs<default>{}
//   \K \k  \Z           \scaps{} \scaps0{}  \qc{}
//   \-  \\              U+00AD, a backslash
//   \X<target>text\x    {\cf3\ul\v <target>\v0 text}   (blue, hidden target)
//   \Xktext\x           {\cf3\ul\v k\v0 text}
//   0x1E digits 0x1F    {\protect\cf2\super n}          (green footnote number)
//   unrecognised code   {\protect\cf1 <S-0shhll>}       (red: selector, two bytes)
//   0x14 table rows     \trowd\trql <borders>\cellx ... \intbl{} cell  \cell{} ... \cell\row
//   line ends           " " or \par\pard\qj\fi0 (see the flags)
//   "\N<n>\n" notes     nothing in the text: the note goes to the context's note list
// Characters are written "\f<font>{}" when their registry font changes, then
// as ASCII or "\u<n>\'xx" (rtf_put_char). The UTF-8 flavour, opened by
// "{\urtf1", writes characters as UTF-8 bytes instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text_writer.h"

namespace lexmere::text {

// Flags of lxm_to_rtf.
enum lxm_rtf_flags : unsigned {
  kRtfLineEndsAreSpaces = 0x01,
  kRtfEveryLineEndIsParagraph = 0x02,
  kRtfUtf8Input = 0x04,
  kRtfRaw = 0x08,      // plain text: no markup, no replacement pairs
  kRtfHeader = 0x10,   // write the header and the closing brace
  kRtfUtf8Flavour = 0x20,
};

// The output context shared by the editor, printing and the footnote passes
// (rtf_notes.h): the RTF, the notes met, the fonts and colours used.
struct rtf_out {
  rtf_out() = default;
  rtf_out(bool text_mode, bool utf8_flavour) : text_mode(text_mode), utf8_flavour(utf8_flavour) {}

  std::string buffer;               // the RTF
  std::vector<std::string> notes;   // note n is notes[n - 1]: an RTF fragment (UTF-8 flavour) ending in "}"
  bool text_mode = false;           // no markup; every font row named with the default face
  bool utf8_flavour = false;
  rtf_font_map font_map;            // built from the registry on first use, or a document's table
  bool has_font_map = false;
  int red = 1, green = 2, blue = 3; // colour indices
  int margins[4] = {1440, 1440, 1440, 1440};  // left, right, top, bottom (twips)
};

// Converts text. Without a context the result is a new string (notes stay in
// the text as written); with one the RTF is appended to ctx.buffer (the
// header, with kRtfHeader, replaces what it held), notes go to ctx.notes and
// the buffer is returned.
std::string lxm_to_rtf(std::string_view text, unsigned flags);
const std::string& lxm_to_rtf(std::string_view text, rtf_out& ctx, unsigned flags);

// "{\rtf1\ansi" (UTF-8 flavour "{\urtf1\ansi"), the font table, the colour
// table "{\colortbl ;red;green;blue;}", "\f0\uc1\fs<default size>{}".
// Without a map the registry's font table is written.
void rtf_write_header(std::string& buffer, bool text_mode, const rtf_font_map* map, bool utf8_flavour);
std::string rtf_header_new(bool text_mode, const rtf_font_map* map, bool utf8_flavour);
// "{\fonttbl" and one row per registry font "{\f<n>\fcharset<c> <face>;}", "}".
std::string rtf_font_table();
// The context's font map: one row per registry font.
rtf_font_map rtf_registry_font_map();

// "\trowd\trgaph60", n times "\cellx<i x 16840 / n>", "\intbl": a row of
// n equal columns.
void rtf_table_row(std::string& buffer, int columns);

// One character: {, } and backslash escaped; in the UTF-8 flavour the
// character's UTF-8 bytes; otherwise ASCII as itself, the soft hyphen as
// "\-" and anything else as "\u<n>" (n a signed 16-bit number, as readers
// expect) with one fallback character for readers that skip it, written
// "\'xx": the ASCII letter the character is built on ("e" for "é"), else
// "?" (characters above U+FFFF as a surrogate pair). Every reader, whatever
// code page it takes a font's "\'xx" in, reads the character right.
void rtf_put_char(std::string& buffer, char32_t code, bool utf8_flavour);

// A note as the note list keeps it (UTF-8 flavour), its characters read as
// the RTF reader reads them: \'xx escapes in the code page of the current
// \f row of the document's font map (without a map, or for a row it lacks,
// code page 1252), \uN escapes with their fallbacks skipped (`fallbacks`,
// the \uc count in force where the fragment starts, then \ucN per group),
// bytes beyond ASCII as UTF-8 (utf8) or as characters of their own; the
// rest is copied; "}" is appended.
std::string rtf_note_from_fragment(std::string_view rtf, const rtf_font_map* map, bool utf8, int fallbacks = 1);

}  // namespace lexmere::text
