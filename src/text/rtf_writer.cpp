#include "text/rtf_writer.h"

#include <cstdio>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/lxm_lexer.h"
#include "text/rtf_chars.h"
#include "text/rtf_scan.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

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
  // A negative registry number has no face and always gets the charset-0 "Unknown font" row.
  const std::optional<std::string> face = registry >= 0 ? encoding_font_name(registry, text_mode) : std::nullopt;
  out += "{\\f";
  append_number(out, number);
  out += "\\fcharset";
  if (face && !face->empty()) {
    append_number(out, encoding_font_charset(registry));
    out += ' ';
    append_escaped_ascii(out, *face);
  } else {
    // No face and so no character set: the ANSI one, which outside
    // readers take for what it says (charset 1 leaves them guessing).
    out += "0 Unknown font";
  }
  out += ";}";
}

// The RTF of each token of the lexer (lxm_lexer.h).
class rtf_sink final : public lxm_lexer_sink {
 public:
  rtf_sink(std::string& out, rtf_out* ctx, unsigned flags) : out_(out), ctx_(ctx), flags_(flags) {}

  void font(int registry) override {
    // The empty group "{}" ends the control word, so text that follows is not read as part of it
    // and no blank is consumed.
    out_ += "\\f";
    append_number(out_, registry);
    out_ += "{}";
  }
  void character(char32_t code, int /*font*/) override {
    rtf_put_char(out_, code, utf8_flavour());
  }
  void space() override { out_ += ' '; }
  void tab() override { out_ += '\t'; }
  void paragraph(bool raw, lxm_indent indent, char argument) override {
    // A raw paragraph is not justified; other paragraphs get \qj.
    out_ += raw ? "\\par\\pard" : "\\par\\pard\\qj";
    write_indent(indent);
    if (argument) rtf_put_char(out_, static_cast<uchar>(argument), utf8_flavour());
  }
  void special(int font, unsigned code, bool continued) override {
    char buf[64];
    // A continued code writes three hex digits; otherwise "0", the font in decimal and four hex
    // digits, e.g. font 2 and code 0x90a1 give "<S-0290a1>".
    if (continued)
      std::snprintf(buf, sizeof buf, "{\\protect\\cf%d <S-%03x>}", red(), code);
    else
      std::snprintf(buf, sizeof buf, "{\\protect\\cf%d <S-0%d%04x>}", red(), font, code);
    out_ += buf;
  }
  void style(char letter) override;
  void link_begin(std::string_view hidden) override {
    char buf[32];
    // The target is hidden by \v and the shown text stays inside the blue underlined group until
    // link_end closes it.
    std::snprintf(buf, sizeof buf, "{\\cf%d\\ul\\v ", blue());
    out_ += buf;
    append_escaped_ascii(out_, hidden);
    out_ += "\\v0 ";
  }
  void link_end() override { out_ += '}'; }
  void footnote(long long number) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{\\protect\\cf%d\\super %lld}", green(), number);
    out_ += buf;
  }
  void table_start(const std::vector<long long>& cell_edges) override {
    out_ += "\\trowd\\trql ";
    for (long long edge : cell_edges) {
      // Each cell gets single borders of width 5 on all four sides before its right edge.
      out_ += "\\clbrdrt\\brdrs\\brdrw5\\clbrdrl\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5\\clbrdrr\\brdrs\\brdrw5\\cellx";
      append_number(out_, edge);
    }
  }
  void first_cell() override { out_ += "\\intbl{}"; }
  void cell_end() override {
    // Drops up to two trailing blanks and then writes two, so "a " becomes "a  \cell{}".
    trim_trailing(' ', 2);
    out_ += "  \\cell{}";
  }
  void row_end(bool table_ends, lxm_indent indent) override {
    // Every trailing '\r' is removed before the row is closed.
    trim_trailing('\r', std::string::npos);
    if (!table_ends) {
      out_ += "\\cell\\row\n";
      return;
    }
    out_ += "\\cell\\row\\pard\\qj";
    write_indent(indent);
  }
  // Only a sink with a context collects notes.
  bool takes_notes() const override { return ctx_ != nullptr; }
  void note(std::string_view body, size_t, unsigned flags) override {
    std::string fragment;
    // The inner sink has no context, so the note is lexed with colours 1, 2 and 3 and takes no
    // notes of its own.
    rtf_sink inner(fragment, nullptr, flags);
    int font = 0;
    lxm_lex(body, flags, inner, font, false);
    // The fragment is read as UTF-8 with no font map, so its \'xx escapes use code page 1252.
    ctx_->notes.push_back(rtf_note_from_fragment(fragment, nullptr, true));
  }

 private:
  bool utf8_flavour() const { return flags_ & kRtfUtf8Flavour; }
  int red() const { return ctx_ ? ctx_->red : 1; }
  int green() const { return ctx_ ? ctx_->green : 2; }
  int blue() const { return ctx_ ? ctx_->blue : 3; }
  void write_indent(lxm_indent indent) {
    switch (indent) {
      // Hanging indent of 720 twips: the left margin moves in and the first line moves back out.
      case lxm_indent::hanging: out_ += "\\li720\\fi-720\n"; break;
      case lxm_indent::none: out_ += '\n'; break;
      case lxm_indent::reset: out_ += "\\fi0\n"; break;
    }
  }
  void trim_trailing(char c, size_t at_most) {
    for (size_t n = 0; n < at_most && !out_.empty() && out_.back() == c; ++n) out_.pop_back();
  }

  std::string& out_;
  rtf_out* ctx_;
  unsigned flags_;
};

void rtf_sink::style(char letter) {
  char buf[24];
  // Letters not listed write nothing.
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
}

}  // namespace

void rtf_put_char(std::string& buffer, char32_t code, bool utf8_flavour) {
  // Braces and backslash are checked first, so they are escaped even in the UTF-8 flavour.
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
  // The soft hyphen gets \- only outside the UTF-8 flavour, which writes its UTF-8 bytes above.
  if (code == 0xAD) {  // RTF's own optional hyphen, which every reader knows
    buffer += "\\-";
    return;
  }
  rtf_append_unicode(buffer, code, 1);  // the header's \uc1
}

rtf_font_map rtf_registry_font_map() {
  rtf_font_map map;
  for (size_t i = 0; i < encoding_font_count(); ++i) {
    rtf_font_row row;
    row.registry = static_cast<int>(i);
    // Only registry is set; the other row fields keep their defaults.
    map[static_cast<int>(i)] = row;
  }
  return map;
}

std::string rtf_font_table() {
  std::string out = "{\\fonttbl";
  // Always written outside text mode, with each row numbered by its registry index.
  for (size_t i = 0; i < encoding_font_count(); ++i) append_font_row(out, static_cast<int>(i), static_cast<int>(i), false);
  out += '}';
  return out;
}

void rtf_write_header(std::string& buffer, bool text_mode, const rtf_font_map* map, bool utf8_flavour) {
  buffer += utf8_flavour ? "{\\urtf1\\ansi" : "{\\rtf1\\ansi";
  buffer += "{\\fonttbl";
  // The registry map is built only when no map is given.
  const rtf_font_map registry_map = map ? rtf_font_map{} : rtf_registry_font_map();
  if (!map) map = &registry_map;
  bool any = false;
  for (const auto& [number, row] : *map) {
    // Rows without a registry font, which include every row read in text mode, are left out.
    if (row.registry < 0) continue;
    append_font_row(buffer, number, row.registry, text_mode);
    any = true;
  }
  // A font table is never empty: when no row was written, row 0 with registry font 0 is written.
  if (!any) append_font_row(buffer, 0, 0, text_mode);
  buffer += '}';
  char tail[160];
  // Colour entry 0 is automatic and entries 1, 2 and 3 are red, green and blue, matching rtf_out's
  // defaults. The header's outer brace is left open for the caller to close.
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
    // The long long product avoids overflow; for 4 columns the edges are 4210, 8420, 12630 and
    // 16840, so the last edge is always 16840.
    append_number(buffer, static_cast<long long>(i) * 16840 / columns);
  }
  buffer += "\\intbl";
}

std::string rtf_note_from_fragment(std::string_view rtf, const rtf_font_map* map, bool utf8, int fallbacks) {
  std::string out;
  out.reserve(rtf.size() + 1);
  rtf_char_scope scope(fallbacks);
  const size_t n = rtf.size();
  for (size_t i = 0; i < n;) {
    const char c = rtf[i];
    if (c == '{' || c == '}') {
      c == '{' ? scope.open() : scope.close();
      out += c;
      ++i;
      continue;
    }
    if (c != '\\') {
      // Bytes of an ANSI text are characters of their own, as the reader
      // takes them.
      if (!utf8 && static_cast<unsigned char>(c) >= 0x80)
        append_utf8(out, static_cast<unsigned char>(c));
      else
        out += c;
      ++i;
      continue;
    }
    const rtf_control w = rtf_read_control(rtf, i);
    if (w.word == "'") {
      if (auto ch = rtf_read_hex_char(rtf, w.end, rtf_font_row_of(map, scope.row()))) {
        // A \'xx escape that converts to 0 adds nothing; an escape that cannot be read falls
        // through and is copied as written.
        if (ch->code) append_utf8(out, ch->code);
        i = ch->end;
        continue;
      }
    }
    if (w.word == "u" && w.has_param) {
      const rtf_escaped_char u = rtf_read_unicode(rtf, w, scope.fallbacks(), utf8);
      if (u.code) append_utf8(out, u.code);
      i = u.end;
      continue;
    }
    scope.word(w);
    out.append(rtf.substr(i, w.end - i));
    i = w.end;
  }
  // The appended brace closes the note as the note list expects.
  out += '}';
  return out;
}

std::string lxm_to_rtf(std::string_view text, unsigned flags) {
  // The context here only carries the mode flags; the sink gets no context, so notes are not
  // collected.
  rtf_out ctx((flags & kRtfRaw) != 0, (flags & kRtfUtf8Flavour) != 0);
  std::string out;
  out.reserve(text.size() * 4 + 512);  // a non-ASCII byte takes up to ten
  // Replacement pairs are applied unless kRtfRaw is set.
  const std::string paired = flags & kRtfRaw ? std::string(text) : encoding_apply_pairs(text);
  if (flags & kRtfHeader) {
    const rtf_font_map map = rtf_registry_font_map();
    rtf_write_header(out, ctx.text_mode, &map, ctx.utf8_flavour);
  }
  int font = 0;
  rtf_sink sink(out, nullptr, flags);
  lxm_lex(paired, flags, sink, font, true);
  if (flags & kRtfHeader) out += '}';
  return out;
}

const std::string& lxm_to_rtf(std::string_view text, rtf_out& ctx, unsigned flags) {
  // The registry font map is built only once per context; a map already set, such as a document's
  // table, is kept.
  if (!ctx.has_font_map) {
    ctx.font_map = rtf_registry_font_map();
    ctx.has_font_map = true;
  }
  if (ctx.utf8_flavour) flags |= kRtfUtf8Flavour;
  const std::string paired = flags & kRtfRaw ? std::string(text) : encoding_apply_pairs(text);
  if (flags & kRtfHeader) {
    // With a header the buffer starts over; without one the RTF is appended to what it holds.
    ctx.buffer.clear();
    rtf_write_header(ctx.buffer, ctx.text_mode, &ctx.font_map, ctx.utf8_flavour);
  }
  int font = 0;
  rtf_sink sink(ctx.buffer, &ctx, flags);
  lxm_lex(paired, flags, sink, font, true);
  if (flags & kRtfHeader) ctx.buffer += '}';
  return ctx.buffer;
}

}  // namespace lexmere::text
