#include "text/rtf_writer.h"

#include <cstdio>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/rtf_scan.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

bool is_selector(uchar b) { return b >= 1 && b <= 7; }
bool is_digit(uchar b) { return b >= '0' && b <= '9'; }

void append_number(std::string& out, long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lld", v);
  out += buf;
}

void append_escaped_ascii(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '{' || c == '}' || c == '\\') out += '\\';
    out += c;
  }
}

void append_font_row(std::string& out, int number, int registry, bool text_mode) {
  const std::optional<std::string> face = registry >= 0 ? encoding_font_name(registry, text_mode) : std::nullopt;
  out += "{\\f";
  append_number(out, number);
  out += "\\fcharset";
  if (face && !face->empty()) {
    append_number(out, encoding_font_charset(registry));
    out += ' ';
    append_escaped_ascii(out, *face);
  } else {
    out += "1 Unknown font";
  }
  out += ";}";
}

// The tokens of the lexer, as far as the next token depends on them.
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

// One conversion: the lexer over the marked-up text and the emitter of RTF.
class rtf_emitter {
 public:
  rtf_emitter(std::string& out, rtf_out* ctx, unsigned flags, int& current_font)
      : out_(out), ctx_(ctx), flags_(flags), current_font_(current_font) {}

  void convert(std::string_view text, bool top_level);

 private:
  bool raw() const { return flags_ & kRtfRaw; }
  bool utf8_flavour() const { return flags_ & kRtfUtf8Flavour; }
  int red() const { return ctx_ ? ctx_->red : 1; }
  int green() const { return ctx_ ? ctx_->green : 2; }
  int blue() const { return ctx_ ? ctx_->blue : 3; }

  void character(char32_t code, int font);
  void paragraph(char argument);
  void indent();
  void special(const uchar* code);
  void style(char letter);
  void link(std::string_view text);
  void note(std::string_view body);
  void table_start(const uchar* at);
  void trim_trailing(char c, size_t at_most);
  bool notes_enabled() const { return ctx_ != nullptr; }

  std::string& out_;
  rtf_out* ctx_;
  unsigned flags_;
  int& current_font_;
  lxm_iter it_{};
  token previous_ = token::paragraph;
  bool spaces_ = false;
  bool every_paragraph_ = false;
  bool hanging_ = false;
  bool in_table_ = false;
  bool after_forced_ = false;
  bool utf8_input_ = false;
};

void rtf_emitter::character(char32_t code, int font) {
  if (font != current_font_) {
    out_ += "\\f";
    append_number(out_, font);
    out_ += "{}";
    current_font_ = font;
  }
  bool latin1 = true;
  if (code >= 0xA0 && code <= 0xFF && !utf8_flavour()) {
    const int charset = encoding_font_charset(font);
    latin1 = rtf_charset_codepage(charset) == 1252;
  }
  rtf_put_char(out_, code, utf8_flavour(), latin1);
  previous_ = token::character;
}

void rtf_emitter::indent() {
  if (hanging_)
    out_ += "\\li720\\fi-720\n";
  else if (spaces_ && !every_paragraph_)
    out_ += '\n';
  else
    out_ += "\\fi0\n";
}

void rtf_emitter::paragraph(char argument) {
  out_ += "\\par\\pard";
  if (!raw()) out_ += "\\qj";
  indent();
  if (argument) rtf_put_char(out_, static_cast<uchar>(argument), utf8_flavour());
  previous_ = token::paragraph;
}

void rtf_emitter::special(const uchar* code) {
  char buf[64];
  if (previous_ == token::special)
    std::snprintf(buf, sizeof buf, "{\\protect\\cf%d <S-%03x>}", red(), (code[0] << 8) | code[1]);
  else
    std::snprintf(buf, sizeof buf, "{\\protect\\cf%d <S-0%d%04x>}", red(), it_.font, (code[0] << 8) | code[1]);
  out_ += buf;
  previous_ = token::special;
}

void rtf_emitter::style(char letter) {
  char buf[24];
  switch (letter) {
    case 'B': out_ += "\\b1{}"; break;
    case 'b': out_ += "\\b0{}"; break;
    case 'I': out_ += "\\i1{}"; break;
    case 'i': out_ += "\\i0{}"; break;
    case 'U': out_ += "\\ul1{}"; break;
    case 'u': out_ += "\\ul0{}"; break;
    case 'H': out_ += "\\super{}"; break;
    case 'L': out_ += "\\sub{}"; break;
    case 'h':
    case 'l': out_ += "\\nosupersub{}"; break;
    case 'C':
      std::snprintf(buf, sizeof buf, "\\fs%d{}", encoding_small_size());
      out_ += buf;
      break;
    case 'c':
      std::snprintf(buf, sizeof buf, "\\fs%d{}", encoding_default_size());
      out_ += buf;
      break;
    case 'K': out_ += "\\scaps{}"; break;
    case 'k': out_ += "\\scaps0{}"; break;
    case 'Z': out_ += "\\qc{}"; break;
  }
  previous_ = token::style;
}

void rtf_emitter::link(std::string_view text) {
  previous_ = token::link;
  if (text.empty()) return;
  const uchar first = static_cast<uchar>(text[0]);
  const bool second_is_target = text.size() > 1 && text[1] == '<';
  size_t hidden;
  if ((is_digit(first) || first > 0x40) && !second_is_target) {
    hidden = 1;
  } else if (first == '<' || second_is_target) {
    const size_t gt = text.find('>');
    hidden = gt == std::string_view::npos ? text.size() : gt + 1;
  } else {
    return;  // no link: the text is dropped
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "{\\cf%d\\ul\\v ", blue());
  out_ += buf;
  append_escaped_ascii(out_, text.substr(0, hidden));
  out_ += "\\v0 ";
  // The visible text on its own, in the fonts of the link's group.
  const int font_before = current_font_;
  rtf_emitter inner(out_, nullptr, flags_ & ~kRtfHeader, current_font_);
  inner.convert(text.substr(hidden), false);
  current_font_ = font_before;
  out_ += '}';
}

void rtf_emitter::note(std::string_view body) {
  std::string fragment;
  int font = 0;
  const unsigned note_flags = kRtfUtf8Flavour | (flags_ & (kRtfRaw | kRtfUtf8Input));
  rtf_emitter inner(fragment, nullptr, note_flags, font);
  inner.convert(body, false);
  ctx_->notes.push_back(rtf_note_from_fragment(fragment));
  previous_ = token::note;
}

void rtf_emitter::table_start(const uchar* at) {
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
  out_ += "\\trowd\\trql ";
  for (size_t i = 0; i < marks.size(); ++i) {
    out_ += "\\clbrdrt\\brdrs\\brdrw5\\clbrdrl\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5\\clbrdrr\\brdrs\\brdrw5\\cellx";
    append_number(out_, static_cast<long long>(marks[i] + 1 + i) * 90);
  }
  in_table_ = true;
  previous_ = token::table_start;
}

void rtf_emitter::trim_trailing(char c, size_t at_most) {
  for (size_t n = 0; n < at_most && !out_.empty() && out_.back() == c; ++n) out_.pop_back();
}

void rtf_emitter::convert(std::string_view text, bool top_level) {
  spaces_ = flags_ & kRtfLineEndsAreSpaces;
  every_paragraph_ = flags_ & kRtfEveryLineEndIsParagraph;
  utf8_input_ = flags_ & kRtfUtf8Input;
  if (text.starts_with("\xEF\xBB\xBF")) {
    utf8_input_ = true;
    text.remove_prefix(3);
  }
  it_ = lxm_iter_new(text, raw());
  if (utf8_input_) lxm_iter_set_utf8(it_);
  const uchar* const start = it_.pos;
  if (top_level && !raw() && it_.pos < it_.end && *it_.pos == 0x15) {
    spaces_ = false;  // a forced paragraph first: line ends are not spaces
    rtf_put_char(out_, 0x15, utf8_flavour());
    ++it_.pos;
  }

  for (;;) {
    if (it_.expansion_pending && it_.expansion_pos < it_.expansion.size() && it_.expansion[it_.expansion_pos] != 0) {
      if (char32_t c = lxm_iter_next(it_)) character(c, it_.char_font);
      continue;
    }
    it_.expansion_pending = false;
    const uchar* p = it_.pos;
    if (p >= it_.end) break;
    const uchar b = *p;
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
        if (in_table_) {
          while (q < it_.end && *q == ' ') ++q;
          trim_trailing('\r', std::string::npos);
          if (q < it_.end && *q == 0x14) {
            it_.pos = q;
            out_ += "\\cell\\row\n";
            previous_ = token::row_end;
          } else {
            out_ += "\\cell\\row\\pard\\qj";
            indent();
            in_table_ = false;
            previous_ = token::paragraph;
          }
          continue;
        }
        const uchar next = q < it_.end ? *q : 0;
        const bool next_continues = next != ' ' && next != '\r' && next != '\n' && next != '\t' && next != 0x15;
        if (!every_paragraph_ &&
            (spaces_ || hanging_ || ((after_forced_ || !spaces_) && next_continues && previous_ != token::paragraph))) {
          out_ += ' ';
          previous_ = token::space;
        } else {
          paragraph(0);
          after_forced_ = false;
        }
        continue;
      }
      case '\t':
        ++it_.pos;
        out_ += '\t';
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
            out_ += "\\intbl{}";
            previous_ = token::first_cell;
          } else {
            trim_trailing(' ', 2);
            out_ += "  \\cell{}";
            previous_ = token::cell_end;
          }
          continue;
        }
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
          if (number < 100000000) number = number * 10 + (*q - '0');
          ++q;
        }
        if (q > p + 1 && q < it_.end && *q == 0x1F) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "{\\protect\\cf%d\\super %lld}", green(), number);
          out_ += buf;
          it_.pos = q + 1;
          previous_ = token::footnote;
          continue;
        }
        break;
      }
      case '\\': {
        const uchar c = p + 1 < it_.end ? p[1] : 0;
        if (c == 'X') {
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
          style(static_cast<char>(c));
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
        if (c == 'N' && notes_enabled() && p + 2 < it_.end && is_digit(p[2]) &&
            (previous_ == token::paragraph || previous_ == token::note || previous_ == token::space)) {
          // "\N" digits ... "\n", the body up to the next "\N" or the end.
          const size_t head = static_cast<size_t>(p - start);
          const size_t head_end = find_code(text, head + 2, 'n', utf8_input_);
          const size_t limit = static_cast<size_t>(it_.end - start);
          size_t body = head_end == std::string_view::npos ? limit : head_end + 2;
          if (body < limit && text[body] == ' ') ++body;
          if (body < limit && text[body] == '\r') ++body;
          if (body < limit && text[body] == '\n') ++body;
          size_t next = find_code(text, body, 'N', utf8_input_);
          if (next == std::string_view::npos || next > limit) next = limit;
          size_t body_end = next;
          while (body_end > body && (text[body_end - 1] == '\r' || text[body_end - 1] == '\n')) --body_end;
          note(text.substr(body, body_end - body));
          it_.pos = start + next;
          continue;
        }
        ++it_.pos;
        character('\\', 0);  // any other backslash is a character
        continue;
      }
      default: break;
    }
    // A character of the text.
    const char32_t code = lxm_iter_next(it_);
    if (it_.unrecognised && it_.unrecognised_len == 2) {
      special(it_.unrecognised);
      continue;
    }
    if (code) character(code, it_.char_font);
  }
  if (in_table_) {
    trim_trailing('\r', std::string::npos);
    out_ += "\\cell\\row\\pard\\qj";
    indent();
    in_table_ = false;
  }
}

}  // namespace

namespace {

void append_unsigned(std::string& out, unsigned v) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) out += digits[--n];
}

// "\u<n>\'3f": the fallback is written as an escape, since some readers skip
// a whole word after "\u<n>?".
void append_unicode_escape(std::string& out, unsigned unit) {
  out += "\\u";
  append_unsigned(out, unit);
  out += "\\'3f";
}

}  // namespace

void rtf_put_char(std::string& buffer, char32_t code, bool utf8_flavour, bool latin1) {
  if (code == '{' || code == '}' || code == '\\') {
    buffer += '\\';
    buffer += static_cast<char>(code);
    return;
  }
  if (code < 0x80) {
    buffer += static_cast<char>(code);
    return;
  }
  if (utf8_flavour) {
    append_utf8(buffer, code);
    return;
  }
  if (code >= 0xA0 && code <= 0xFF && latin1) {
    static const char hex[] = "0123456789abcdef";
    buffer += "\\'";
    buffer += hex[code >> 4];
    buffer += hex[code & 0xF];
  } else if (code > 0xFFFF) {
    const char32_t v = code - 0x10000;
    append_unicode_escape(buffer, static_cast<unsigned>(0xD800 + (v >> 10)));
    append_unicode_escape(buffer, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
  } else {
    append_unicode_escape(buffer, static_cast<unsigned>(code));
  }
}

rtf_font_map rtf_registry_font_map() {
  rtf_font_map map;
  for (size_t i = 0; i < encoding_font_count(); ++i) {
    rtf_font_row row;
    row.registry = static_cast<int>(i);
    map[static_cast<int>(i)] = row;
  }
  return map;
}

std::string rtf_font_table() {
  std::string out = "{\\fonttbl";
  for (size_t i = 0; i < encoding_font_count(); ++i) append_font_row(out, static_cast<int>(i), static_cast<int>(i), false);
  out += '}';
  return out;
}

void rtf_write_header(std::string& buffer, bool text_mode, const rtf_font_map* map, bool utf8_flavour) {
  buffer += utf8_flavour ? "{\\urtf1\\ansi" : "{\\rtf1\\ansi";
  buffer += "{\\fonttbl";
  const rtf_font_map registry_map = map ? rtf_font_map{} : rtf_registry_font_map();
  if (!map) map = &registry_map;
  bool any = false;
  for (const auto& [number, row] : *map) {
    if (row.registry < 0) continue;
    append_font_row(buffer, number, row.registry, text_mode);
    any = true;
  }
  if (!any) append_font_row(buffer, 0, 0, text_mode);
  buffer += '}';
  char tail[160];
  std::snprintf(tail, sizeof tail,
                "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;}\\f0\\uc1\\fs%d{}",
                encoding_default_size());
  buffer += tail;
}

std::string rtf_header_new(bool text_mode, const rtf_font_map* map, bool utf8_flavour) {
  std::string out;
  out.reserve(8320);
  rtf_write_header(out, text_mode, map, utf8_flavour);
  return out;
}

void rtf_table_row(std::string& buffer, int columns) {
  buffer += "\\trowd\\trgaph60";
  for (int i = 1; i <= columns; ++i) {
    buffer += "\\cellx";
    append_number(buffer, static_cast<long long>(i) * 16840 / columns);
  }
  buffer += "\\intbl";
}

std::string rtf_note_from_fragment(std::string_view rtf, const rtf_font_map* map) {
  std::string out;
  out.reserve(rtf.size() + 1);
  std::vector<int> fallbacks{1};
  int row = 0;
  const size_t n = rtf.size();
  for (size_t i = 0; i < n;) {
    const char c = rtf[i];
    if (c == '{') {
      fallbacks.push_back(fallbacks.back());
      out += c;
      ++i;
      continue;
    }
    if (c == '}') {
      if (fallbacks.size() > 1) fallbacks.pop_back();
      out += c;
      ++i;
      continue;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    const rtf_control w = rtf_read_control(rtf, i);
    if (w.word == "'") {
      const int hi = i + 2 < n ? rtf_hex_value(rtf[i + 2]) : -1;
      const int lo = i + 3 < n ? rtf_hex_value(rtf[i + 3]) : -1;
      if (hi >= 0 && lo >= 0) {
        const unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
        char32_t code = byte;
        if (map) {
          auto it = map->find(row);
          if (it != map->end() && it->second.registry < -1) code = rtf_charset_byte(it->second.charset, byte);
        }
        if (code) append_utf8(out, code);
        i += 4;
        continue;
      }
    }
    if (w.word == "u" && w.has_param) {
      append_utf8(out, static_cast<char32_t>((w.param < 0 ? w.param + 65536 : w.param) & 0xFFFF));
      i = w.end;
      for (int left = fallbacks.back(); left > 0 && i < n;) {
        if (rtf[i] == '\r' || rtf[i] == '\n') {
          ++i;
          continue;
        }
        if (rtf[i] == '\\' && i + 1 < n && rtf[i + 1] == '\'') {
          i = std::min(n, i + 4);
        } else if (rtf[i] == '\\' || rtf[i] == '{' || rtf[i] == '}') {
          break;
        } else {
          ++i;
        }
        --left;
      }
      continue;
    }
    if (w.word == "uc" && w.has_param) fallbacks.back() = std::max(0, std::min(w.param, 16));
    if (w.word == "f" && w.has_param) row = w.param;
    out.append(rtf.substr(i, w.end - i));
    i = w.end;
  }
  out += '}';
  return out;
}

std::string lxm_to_rtf(std::string_view text, unsigned flags) {
  rtf_out ctx((flags & kRtfRaw) != 0, (flags & kRtfUtf8Flavour) != 0);
  std::string out;
  out.reserve(text.size() * 4 + 512);  // a non-ASCII byte takes up to ten
  const std::string paired = flags & kRtfRaw ? std::string(text) : encoding_apply_pairs(text);
  if (flags & kRtfHeader) {
    const rtf_font_map map = rtf_registry_font_map();
    rtf_write_header(out, ctx.text_mode, &map, ctx.utf8_flavour);
  }
  int font = 0;
  rtf_emitter(out, nullptr, flags, font).convert(paired, true);
  if (flags & kRtfHeader) out += '}';
  return out;
}

const std::string& lxm_to_rtf(std::string_view text, rtf_out& ctx, unsigned flags) {
  if (!ctx.has_font_map) {
    ctx.font_map = rtf_registry_font_map();
    ctx.has_font_map = true;
  }
  if (ctx.utf8_flavour) flags |= kRtfUtf8Flavour;
  const std::string paired = flags & kRtfRaw ? std::string(text) : encoding_apply_pairs(text);
  if (flags & kRtfHeader) {
    ctx.buffer.clear();
    rtf_write_header(ctx.buffer, ctx.text_mode, &ctx.font_map, ctx.utf8_flavour);
  }
  int font = 0;
  rtf_emitter(ctx.buffer, &ctx, flags, font).convert(paired, true);
  if (flags & kRtfHeader) ctx.buffer += '}';
  return ctx.buffer;
}

}  // namespace lexmere::text
