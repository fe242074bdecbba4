// The lexer of marked-up text (lxm_codec.h): what the text holds, in the
// order the RTF writer (rtf_writer.h) writes it. The RTF writer turns each
// token into its RTF; the marked-up-text reader (lxm_reader.h) gives a
// text writer the calls the RTF reader would make for that RTF, without
// the RTF in between.
#pragma once

#include <string_view>
#include <vector>

namespace lexmere::text {

// How a paragraph's indentation is written after "\pard".
enum class lxm_indent {
  hanging,  // \li720\fi-720: a hanging indent (0x12)
  none,     // nothing: line ends are spaces
  reset,    // \fi0
};

// Receives the tokens. Every call stands for RTF text appended after what
// the calls before it stand for.
class lxm_lexer_sink {
 public:
  virtual ~lxm_lexer_sink() = default;

  // "\f<font>{}": the registry font of the characters that follow.
  virtual void font(int registry) = 0;
  // One character of the text, in registry font `font`.
  virtual void character(char32_t code, int font) = 0;
  // Printable ASCII characters of font 0 that stand for themselves, one
  // run at once.
  virtual void ascii(std::string_view run) {
    for (char c : run) character(static_cast<unsigned char>(c), 0);
  }
  // A line end read as a space.
  virtual void space() = 0;
  virtual void tab() = 0;
  // "\par\pard" ("\qj" unless raw), the indentation, then `argument` when
  // it is not 0 (a forced paragraph's 0x15).
  virtual void paragraph(bool raw, lxm_indent indent, char argument) = 0;
  // "{\protect\cf<red> <S-...>}": an unrecognised two-byte code of font
  // `font`; `continued` when it follows another one directly.
  virtual void special(int font, unsigned code, bool continued) = 0;
  // A style code's letter (B b C c H h I i K k L l U u Z).
  virtual void style(char letter) = 0;
  // A backslash that starts no code (the older codes "\R", "\S" ... begin
  // with one): a character, as a written "\\" is, except for a sink that
  // reads those older codes itself.
  virtual void lone_backslash() { character('\\', 0); }
  // "{\cf<blue>\ul\v <hidden>\v0 ": a link opens with its hidden target;
  // its visible text follows, then link_end ("}").
  virtual void link_begin(std::string_view hidden) = 0;
  virtual void link_end() = 0;
  // "{\protect\cf<green>\super <number>}".
  virtual void footnote(long long number) = 0;
  // "\trowd\trql" and the cells' right edges (twips).
  virtual void table_start(const std::vector<long long>& cell_edges) = 0;
  // "\intbl{}".
  virtual void first_cell() = 0;
  // Up to two blanks just written are taken back, then "  \cell{}".
  virtual void cell_end() = 0;
  // Carriage returns just written are taken back, then "\cell\row" and,
  // when the table ends, "\pard\qj" and the indentation.
  virtual void row_end(bool table_ends, lxm_indent indent) = 0;
  // A note "\N<n> ... ": true when the sink takes notes out of the text.
  // `head` is the byte offset of the note's "\N" in the lexed text.
  virtual bool takes_notes() const = 0;
  virtual void note(std::string_view body, size_t head, unsigned flags) = 0;
};

// Lexes text with lxm_rtf_flags (rtf_writer.h) into the sink. current_font
// is the registry font the output is in (0 at the start of a document);
// top_level is false for the visible text of a link.
void lxm_lex(std::string_view text, unsigned flags, lxm_lexer_sink& sink, int& current_font, bool top_level);

}  // namespace lexmere::text
