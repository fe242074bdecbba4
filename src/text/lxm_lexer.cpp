/*
 * Splits a marked-up text into lxm_lexer_sink calls, one per token, in text order. lxm_lex builds
 * the table of bytes that read as themselves from the registry as it stands, then a lexer's run
 * walks the text. Markup bytes and backslash codes become their sink calls, a run of plain bytes
 * goes out in one ascii call, and anything else is read as a character by lxm_iter_next. The
 * previous token, the hanging-indent state and the table state decide what a line end or a 0x14
 * means. The output font is shared by reference with the lexer of a link's visible text, so font
 * calls go out only when it changes.
 */
#include "text/lxm_lexer.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/encoding_state.h"
#include "text/lxm_codec.h"
#include "text/rtf_writer.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

bool is_selector(uchar b) { return b >= 1 && b <= 7; }
bool is_digit(uchar b) { return b >= '0' && b <= '9'; }

// The bytes the lexer passes on as they stand: printable ASCII that is no
// code, no escape and starts no name or multi-character entry (what
// lxm_iter_next reads as itself). Made once for a text, so that a run of
// them costs one look-up a byte.
using plain_bytes = std::array<bool, 256>;

// Looked up in the registry when called. Control bytes, 0x7F and high bytes stay false, so they
// never join a plain run.
plain_bytes plain_ascii_bytes() {
  const EncodingState& st = encoding_state();
  plain_bytes plain{};
  for (unsigned b = 0x20; b < 0x7F; ++b)
    plain[b] = b != '\\' && b != '{' && !st.name_lengths[b] && !st.multi_lengths[b];
  return plain;
}

// The tokens, as far as the next token depends on them.
enum class token { character, tab, space, paragraph, style, link, note, footnote, special, table_start, first_cell, cell_end, row_end };

// Position of the code "\<letter>" from `from`, passing over escaped
// backslashes and the two-byte characters of font runs; npos when absent.
size_t find_code(std::string_view t, size_t from, char letter, bool utf8) {
  int font = 0;
  for (size_t i = from; i < t.size();) {
    const uchar b = static_cast<uchar>(t[i]);
    if (b == 0) return std::string_view::npos;
    if (!utf8 && is_selector(b)) {
      font = b;
      ++i;
    } else if (!utf8 && font != 0 && b >= 0x80) {
      i += 2;
    } else if (b == '\\') {
      if (i + 1 < t.size() && t[i + 1] == letter) return i;
      font = 0;
      i += 2;
    } else {
      if (b < 0x80) font = 0;
      ++i;
    }
  }
  return std::string_view::npos;
}

class lexer {
 public:
  lexer(lxm_lexer_sink& sink, unsigned flags, int& current_font, const plain_bytes& plain)
      : sink_(sink), flags_(flags), current_font_(current_font), plain_(plain) {}

  void run(std::string_view text, bool top_level);

 private:
  bool raw() const { return flags_ & kRtfRaw; }

  void select_font(int font);
  void character(char32_t code, int font);
  void paragraph(char argument);
  lxm_indent indent() const;
  void link(std::string_view text);
  void table_start(const uchar* at);

  lxm_lexer_sink& sink_;
  unsigned flags_;
  int& current_font_;
  const plain_bytes& plain_;
  lxm_iter it_{};
  // Starts as a paragraph, so a table or a note may open at the very start of the text.
  token previous_ = token::paragraph;
  bool spaces_ = false;
  bool every_paragraph_ = false;
  bool hanging_ = false;
  bool in_table_ = false;
  bool after_forced_ = false;
  bool utf8_input_ = false;
};

void lexer::select_font(int font) {
  if (font != current_font_) {
    sink_.font(font);
    current_font_ = font;
  }
}

void lexer::character(char32_t code, int font) {
  select_font(font);
  sink_.character(code, font);
  previous_ = token::character;
}

// A hanging indent wins. When line ends are spaces and not every one is a paragraph, nothing is
// written. Otherwise the first-line indent is reset.
lxm_indent lexer::indent() const {
  if (hanging_) return lxm_indent::hanging;
  if (spaces_ && !every_paragraph_) return lxm_indent::none;
  return lxm_indent::reset;
}

void lexer::paragraph(char argument) {
  sink_.paragraph(raw(), indent(), argument);
  previous_ = token::paragraph;
}

void lexer::link(std::string_view text) {
  previous_ = token::link;
  if (text.empty()) return;
  const uchar first = static_cast<uchar>(text[0]);
  const bool second_is_target = text.size() > 1 && text[1] == '<';
  size_t hidden;
  // "Afoo" hides "A" and shows "foo". "<t>foo" and "1<t>foo" hide up to and including the first
  // '>' ("<t>" and "1<t>"); with no '>' the whole text is hidden. Any other start drops the link.
  if ((is_digit(first) || first > 0x40) && !second_is_target) {
    hidden = 1;
  } else if (first == '<' || second_is_target) {
    const size_t gt = text.find('>');
    hidden = gt == std::string_view::npos ? text.size() : gt + 1;
  } else {
    return;  // no link: the text is dropped
  }
  sink_.link_begin(text.substr(0, hidden));
  // The visible text on its own, in the fonts of the link's group.
  const int font_before = current_font_;
  // The visible text gets its own lexer, not at top level and without the header flag.
  // current_font_ is put back afterwards because fonts chosen inside end with the link's "}", so
  // the next character outside calls font again if it needs another.
  lexer inner(sink_, flags_ & ~kRtfHeader, current_font_, plain_);
  inner.run(text.substr(hidden), false);
  current_font_ = font_before;
  sink_.link_end();
}

// Cell edges are measured in bytes of the row's line. Each later 0x14 and the line end give an
// edge at (offset + 1 + index) * 90 twips. For 0x14, "ab", 0x14, "cd" and a line end, the marks
// are 3 and 6 and the edges are 360 and 720. it_.pos is not moved, so the loop reads this 0x14
// again as the first cell.
void lexer::table_start(const uchar* at) {
  if (previous_ != token::paragraph) paragraph(0);
  const uchar* end = it_.end;
  std::vector<size_t> marks;
  size_t line_end = static_cast<size_t>(end - at);
  for (const uchar* p = at + 1; p < end; ++p) {
    if (*p == '\n') {
      line_end = static_cast<size_t>(p - at);
      break;
    }
    if (*p == 0x14) marks.push_back(static_cast<size_t>(p - at));
  }
  marks.push_back(line_end);
  std::vector<long long> edges;
  edges.reserve(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) edges.push_back(static_cast<long long>(marks[i] + 1 + i) * 90);
  sink_.table_start(edges);
  in_table_ = true;
  previous_ = token::table_start;
}

void lexer::run(std::string_view text, bool top_level) {
  spaces_ = flags_ & kRtfLineEndsAreSpaces;
  every_paragraph_ = flags_ & kRtfEveryLineEndIsParagraph;
  utf8_input_ = flags_ & kRtfUtf8Input;
  if (text.starts_with("\xEF\xBB\xBF")) {
    utf8_input_ = true;
    text.remove_prefix(3);
  }
  it_ = lxm_iter_new(text, raw());
  if (utf8_input_) lxm_iter_set_utf8(it_);
  // Offsets handed to find_code and to note are counted from here, after any byte order mark.
  const uchar* const start = it_.pos;
  // Sent to the sink as a bare character rather than as a paragraph, so previous_ stays paragraph.
  if (top_level && !raw() && it_.pos < it_.end && *it_.pos == 0x15) {
    spaces_ = false;  // a forced paragraph first: line ends are not spaces
    sink_.character(0x15, current_font_);
    ++it_.pos;
  }

  for (;;) {
    // The letters of a matched multi-character entry are drained first, so no markup test ever
    // sees them.
    if (it_.expansion_pending && it_.expansion_pos < it_.expansion.size() && it_.expansion[it_.expansion_pos] != 0) {
      if (char32_t c = lxm_iter_next(it_)) character(c, it_.char_font);
      continue;
    }
    it_.expansion_pending = false;
    const uchar* p = it_.pos;
    if (p >= it_.end) break;
    const uchar b = *p;
    // In raw mode only line ends are markup: a line feed is a paragraph, a carriage return is
    // dropped, and every other byte is a character.
    if (raw()) {
      if (b == '\n') {
        ++it_.pos;
        paragraph(0);
      } else if (b == '\r') {
        ++it_.pos;
      } else if (char32_t c = lxm_iter_next(it_)) {
        character(c, it_.char_font);
      }
      continue;
    }
    if (!utf8_input_ && is_selector(b)) {  // selectors give nothing but the font
      it_.font = b;
      ++it_.pos;
      continue;
    }
    if (b < 0x80 && !utf8_input_) it_.font = 0;
    switch (b) {
      case '\r': ++it_.pos; continue;
      case 0x7F:
        if (!utf8_input_) {
          it_.font = 0;
          ++it_.pos;
          continue;
        }
        break;
      case '\n': {
        ++it_.pos;
        const uchar* q = it_.pos;
        // A line end inside a table ends the row. When the next line, after blanks, starts with
        // 0x14, the table goes on and that 0x14 is read next as the new row's first cell;
        // otherwise the table ends.
        if (in_table_) {
          while (q < it_.end && *q == ' ') ++q;
          if (q < it_.end && *q == 0x14) {
            it_.pos = q;
            sink_.row_end(false, indent());
            previous_ = token::row_end;
          } else {
            sink_.row_end(true, indent());
            in_table_ = false;
            previous_ = token::paragraph;
          }
          continue;
        }
        const uchar next = q < it_.end ? *q : 0;
        if (next == '\\' && q + 2 < it_.end && q[1] == 'N' && is_digit(q[2]) && sink_.takes_notes()) {
          // The line end that sets the notes apart from the text is not
          // text: read as a blank or a paragraph end, it would grow the
          // text by one at every save.
          previous_ = token::space;
          continue;
        }
        const bool next_continues = next != ' ' && next != '\r' && next != '\n' && next != '\t' && next != 0x15;
        // With every line end a paragraph, nothing else counts. Otherwise a line end is a blank
        // when line ends are spaces or a hanging indent is on. Failing both, it is a blank only
        // between two stretches of text, as in "ab", line end, "cd". A line end followed by a
        // blank, tab, carriage return, line end or 0x15, or one right after a paragraph, ends a
        // paragraph, so two line ends in a row give two.
        if (!every_paragraph_ &&
            (spaces_ || hanging_ || ((after_forced_ || !spaces_) && next_continues && previous_ != token::paragraph))) {
          sink_.space();
          previous_ = token::space;
        } else {
          paragraph(0);
          after_forced_ = false;
        }
        continue;
      }
      case '\t':
        ++it_.pos;
        sink_.tab();
        previous_ = token::tab;
        continue;
      case 0x12:
        if (in_table_) break;
        ++it_.pos;
        hanging_ = true;
        paragraph(0);
        continue;
      case 0x13:
        ++it_.pos;
        hanging_ = false;
        continue;
      case 0x14:
        if (in_table_) {
          ++it_.pos;
          if (previous_ == token::table_start || previous_ == token::row_end) {
            sink_.first_cell();
            previous_ = token::first_cell;
          } else {
            sink_.cell_end();
            previous_ = token::cell_end;
          }
          continue;
        }
        // A 0x14 starts a table only at a paragraph start or after a blank or a tab; elsewhere it
        // is an ordinary character.
        if (previous_ == token::tab || previous_ == token::paragraph || previous_ == token::space) {
          table_start(p);
          continue;  // the mark is read again as the first cell
        }
        break;
      case 0x15:
        ++it_.pos;
        paragraph(0x15);
        after_forced_ = true;
        continue;
      case 0x1E: {
        // A footnote number: 0x1E, digits, 0x1F.
        const uchar* q = p + 1;
        long long number = 0;
        while (q < it_.end && is_digit(*q)) {
          // The value stops growing once it reaches 100000000, though further digits are still
          // read: the ten digits 1234567890 give 123456789.
          if (number < 100000000) number = number * 10 + (*q - '0');
          ++q;
        }
        if (q > p + 1 && q < it_.end && *q == 0x1F) {
          sink_.footnote(number);
          it_.pos = q + 1;
          previous_ = token::footnote;
          continue;
        }
        break;
      }
      case '\\': {
        const uchar c = p + 1 < it_.end ? p[1] : 0;
        if (c == 'X') {
          // For "\XAfoo\x" the link gets "Afoo" and reading resumes after "\x". With no "\x", the
          // link runs to the end of the text.
          const size_t from = static_cast<size_t>(p + 2 - start);
          const size_t close = find_code(text, from, 'x', utf8_input_);
          const size_t to = close == std::string_view::npos ? text.size() : close;
          const size_t stop = std::min(to, static_cast<size_t>(it_.end - start));
          link(text.substr(from, stop - from));
          it_.pos = start + std::min(close == std::string_view::npos ? to : to + 2, static_cast<size_t>(it_.end - start));
          continue;
        }
        if (c && std::string_view("BCHIKLUZbchiklu").find(static_cast<char>(c)) != std::string_view::npos) {
          it_.pos += 2;
          sink_.style(static_cast<char>(c));
          previous_ = token::style;
          continue;
        }
        if (c == '\\') {
          it_.pos += 2;
          character('\\', 0);
          continue;
        }
        if (c == '-') {
          it_.pos += 2;
          character(0xAD, 0);
          continue;
        }
        // A note needs a sink that takes notes, a digit after "\N", and a place at a paragraph
        // start, after a blank or right after another note.
        if (c == 'N' && sink_.takes_notes() && p + 2 < it_.end && is_digit(p[2]) &&
            (previous_ == token::paragraph || previous_ == token::note || previous_ == token::space)) {
          // "\N" digits ... "\n", the body up to the next "\N" or the end.
          const size_t head = static_cast<size_t>(p - start);
          const size_t head_end = find_code(text, head + 2, 'n', utf8_input_);
          const size_t limit = static_cast<size_t>(it_.end - start);
          // The body starts after the head's "\n" code, skipping one blank, one carriage return
          // and one line feed if present, in that order. It ends before the next "\N" with its
          // trailing line ends cut: "\N1\n body", CR, LF, "\N2" gives "body".
          size_t body = head_end == std::string_view::npos ? limit : head_end + 2;
          if (body < limit && text[body] == ' ') ++body;
          if (body < limit && text[body] == '\r') ++body;
          if (body < limit && text[body] == '\n') ++body;
          size_t next = find_code(text, body, 'N', utf8_input_);
          if (next == std::string_view::npos || next > limit) next = limit;
          size_t body_end = next;
          while (body_end > body && (text[body_end - 1] == '\r' || text[body_end - 1] == '\n')) --body_end;
          sink_.note(text.substr(body, body_end - body), head, kRtfUtf8Flavour | (flags_ & (kRtfRaw | kRtfUtf8Input)));
          previous_ = token::note;
          // Reading jumps to the next "\N" (or the end), so everything between belongs to this
          // note.
          it_.pos = start + next;
          continue;
        }
        ++it_.pos;
        select_font(0);
        sink_.lone_backslash();
        previous_ = token::character;
        continue;
      }
      default: break;
    }
    // A run of plain ASCII: each byte stands for itself in font 0.
    if (!utf8_input_ && !it_.expansion_pending && plain_[b]) {
      const uchar* q = p + 1;
      while (q < it_.end && plain_[*q]) ++q;
      if (current_font_ != 0) {
        sink_.font(0);
        current_font_ = 0;
      }
      sink_.ascii(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p)));
      it_.pos = q;
      it_.font = 0;
      previous_ = token::character;
      continue;
    }
    // A character of the text.
    const char32_t code = lxm_iter_next(it_);
    // An unrecognised two-byte code goes out as one special, high byte first, in the font of the
    // main text. It is marked continued when specials follow one another.
    if (it_.unrecognised && it_.unrecognised_len == 2) {
      sink_.special(it_.font, (static_cast<unsigned>(it_.unrecognised[0]) << 8) | it_.unrecognised[1],
                    previous_ == token::special);
      previous_ = token::special;
      continue;
    }
    if (code) character(code, it_.char_font);
  }
  if (in_table_) {
    sink_.row_end(true, indent());
    in_table_ = false;
  }
}

}  // namespace

void lxm_lex(std::string_view text, unsigned flags, lxm_lexer_sink& sink, int& current_font, bool top_level) {
  const plain_bytes plain = plain_ascii_bytes();
  lexer(sink, flags, current_font, plain).run(text, top_level);
}

}  // namespace lexmere::text
