#include "text/html_writer.h"

#include <cstdio>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"

namespace lexmere::text {
namespace {

constexpr std::string_view kSmallCapsSpan = "<SPAN style=\"font-variant: small-caps;\">";

struct style_tag {
  unsigned bit;
  std::string_view open, close;
};
// In the order styles are brought back at a group end.
constexpr style_tag kTags[] = {
    {kStyleBold, "<B>", "</B>"},          {kStyleSmall, "<SMALL>", "</SMALL>"},
    {kStyleSuper, "<SUP>", "</SUP>"},     {kStyleItalic, "<I>", "</I>"},
    {kStyleSmallCaps, kSmallCapsSpan, "</SPAN>"}, {kStyleSub, "<SUB>", "</SUB>"},
    {kStyleUnderline, "<U>", "</U>"},
};

const style_tag& tag_of(unsigned bit) {
  for (const style_tag& t : kTags)
    if (t.bit == bit) return t;
  return kTags[0];
}

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

}  // namespace

void html_writer::init(text_reader_state& st, unsigned flags) {
  line_.clear();
  full_document_ = (flags & kReadHtmlDocument) != 0;
  font_open_ = false;
  font_ = -1;
  st.styles = 0;
}

void html_writer::begin_document(text_reader_state& st) {
  if (!full_document_) return;
  *st.output +=
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n"
      "\"http://www.w3.org/TR/REC-html40/loose.dtd\">\n"
      "<HTML>\n"
      "<HEAD>\n"
      "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
      "<TITLE></TITLE>\n"
      "<STYLE>table{border-collapse:collapse;}table,th,td{border:1px solid #000;}</STYLE>\n"
      "</HEAD>\n"
      "<BODY>\n";
}

void html_writer::set_style(text_reader_state& st, unsigned bit, bool on) {
  if (st.text_mode() || on == ((st.styles & bit) != 0)) return;
  const style_tag& t = tag_of(bit);
  line_ += on ? t.open : t.close;
  st.styles ^= bit;
}

void html_writer::close_all(text_reader_state& st, std::string& to) {
  for (auto it = std::rbegin(kTags); it != std::rend(kTags); ++it)
    if (st.styles & it->bit) to += it->close;
  st.styles = 0;
  if (font_open_) to += "</FONT>";
  font_open_ = false;
  font_ = -1;
}

void html_writer::set_property(text_reader_state& st, int property, int value) {
  switch (property) {
    case kPropPlain:
      // Plain text ends every style (a group end brings them back).
      for (auto it = std::rbegin(kTags); it != std::rend(kTags); ++it) set_style(st, it->bit, false);
      st.size = encoding_default_size();
      break;
    case kPropBold: set_style(st, kStyleBold, value != 0); break;
    case kPropItalic: set_style(st, kStyleItalic, value != 0); break;
    case kPropUnderline: set_style(st, kStyleUnderline, value != 0); break;
    case kPropSubscript: set_style(st, kStyleSub, value != 0); break;
    case kPropSuperscript: set_style(st, kStyleSuper, value != 0); break;
    case kPropSmallCaps: set_style(st, kStyleSmallCaps, value != 0); break;
    case kPropColour: st.colour = value; break;
    case kPropProtected: st.protect = value != 0; break;
    case kPropFont: {
      if (st.text_mode() || st.colour != 0) break;
      const int font = rtf_row_font(st.font_map[value]);
      st.font = font;
      if (font == font_) break;
      const std::optional<std::string> face = encoding_font_name(font, false);
      if (!face) break;
      if (font_open_) line_ += "</FONT>";
      line_ += "<FONT FACE = \"";
      append_escaped(line_, *face);
      line_ += "\">";
      font_open_ = true;
      font_ = font;
      break;
    }
    case kPropSize:
      if (value == st.size) break;
      st.size = value;
      set_style(st, kStyleSmall, value <= encoding_small_size());
      break;
    default: break;
  }
}

void html_writer::end_subsup(text_reader_state& st) {
  set_style(st, kStyleSub, false);
  set_style(st, kStyleSuper, false);
}

void html_writer::pop_style(text_reader_state& st, unsigned saved_styles) {
  for (auto it = std::rbegin(kTags); it != std::rend(kTags); ++it)
    if ((st.styles & it->bit) && !(saved_styles & it->bit)) set_style(st, it->bit, false);
  for (const style_tag& t : kTags)
    if (!(st.styles & t.bit) && (saved_styles & t.bit)) set_style(st, t.bit, true);
}

void html_writer::put_char(text_reader_state& st, char32_t code) {
  switch (code) {
    case '"': line_ += "&quot;"; break;
    case '&': line_ += "&amp;"; break;
    case '<': line_ += "&lt;"; break;
    case '>': line_ += "&gt;"; break;
    default: append_utf8(line_, code);
  }
}

void html_writer::line_break(text_reader_state&) { line_ += "<BR>"; }
void html_writer::soft_hyphen(text_reader_state&) { line_ += "&shy;"; }
void html_writer::nb_hyphen(text_reader_state&) { line_ += "&ndash;"; }

void html_writer::special_code(text_reader_state&, unsigned char byte) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "&lt;S+%02X&gt;", byte);
  line_ += buf;
}

void html_writer::special_string(text_reader_state&, std::string_view bytes) {
  line_ += "&lt;S+";
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    line_ += buf;
  }
  line_ += "&gt;";
}

void html_writer::hyperlink(text_reader_state&, std::string_view target, std::string_view text) {
  line_ += "<A href=\"";
  append_escaped(line_, target);
  line_ += "\">";
  line_ += text;
  line_ += "</A>";
}

void html_writer::cell_end(text_reader_state& st) {
  line_ += "</TD>\n";
  if (st.cell_count + 1 < st.cell_edges.size()) line_ += "<TD>";
}

void html_writer::row_end(text_reader_state& st) {
  std::string& out = *st.output;
  if (!st.row_ended) out += "<TABLE>\n";
  out += "<TR>\n<TD>";
  out += line_;
  out += "</TR>\n";
  line_.clear();
}

void html_writer::paragraph_end(text_reader_state& st) {
  std::string& out = *st.output;
  if (st.row_ended && !st.inside_table) out += "</TABLE>\n";
  if (st.first_line_indent != 0) out += "     ";
  out += line_;
  out += "\n<P>";
  line_.clear();
}

void html_writer::flush_line(text_reader_state& st) {
  *st.output += line_;
  line_.clear();
}

void html_writer::trim_trailing(text_reader_state& st) {
  std::string& out = *st.output;
  if (ends_with(out, "\n<P>"))
    out.resize(out.size() - 4);
  else if (!st.text_mode() && (st.flags & kReadParIsSpace) && ends_with(out, " "))
    out.pop_back();
}

void html_writer::drop_empty_style(text_reader_state& st) {
  if (st.text_mode()) return;
  std::string& out = *st.output;
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (const style_tag& t : kTags) {
      if ((st.styles & t.bit) && ends_with(out, t.open)) {
        out.resize(out.size() - t.open.size());
        st.styles &= ~t.bit;
        dropped = true;
      }
    }
  }
  // What is still open is closed, so that the HTML is well formed.
  close_all(st, out);
}

void html_writer::end_document(text_reader_state& st) {
  if (st.row_ended) *st.output += "\n</TABLE>";
  if (full_document_) *st.output += "\n</BODY>\n</HTML>\n";
}

}  // namespace lexmere::text
