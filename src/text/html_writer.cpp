#include "text/html_writer.h"

#include <algorithm>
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

// Whether `tail` stands right before `end` in s.
bool ends_at(const std::string& s, size_t end, std::string_view tail) {
  return end >= tail.size() && s.compare(end - tail.size(), tail.size(), tail) == 0;
}

bool ends_with(const std::string& s, std::string_view tail) { return ends_at(s, s.size(), tail); }

constexpr std::string_view kParagraphMark = "\n<P>";
constexpr std::string_view kFirstLineIndent = "     ";
constexpr std::string_view kFontOpening = "<FONT FACE = \"";
constexpr std::string_view kFontClosing = "</FONT>";

// Where the paragraph mark (and the first-line indent of a paragraph with
// nothing in it) that ends at `end` begins; npos when none does.
size_t paragraph_mark_before(const std::string& s, size_t end) {
  if (ends_at(s, end, kFirstLineIndent)) end -= kFirstLineIndent.size();
  return ends_at(s, end, kParagraphMark) ? end - kParagraphMark.size() : std::string::npos;
}

// The end tag of an inline element at `at`, "" when none starts there.
std::string_view end_tag_at(const std::string& s, size_t at) {
  for (const style_tag& t : kTags)
    if (s.compare(at, t.close.size(), t.close) == 0) return t.close;
  return s.compare(at, kFontClosing.size(), kFontClosing) == 0 ? kFontClosing : std::string_view();
}

// Where the end tags of inline elements that end `s` begin.
size_t trailing_end_tags(const std::string& s) {
  size_t end = s.size();
  for (bool found = true; found;) {
    found = false;
    for (const style_tag& t : kTags)
      if (ends_at(s, end, t.close)) {
        end -= t.close.size();
        found = true;
      }
    if (ends_at(s, end, kFontClosing)) {
      end -= kFontClosing.size();
      found = true;
    }
  }
  return end;
}

// Where the start tag that `end_tag` closes begins when it ends at `end`;
// npos when another thing stands there.
size_t start_tag_before(const std::string& s, size_t end, std::string_view end_tag) {
  if (end_tag == kFontClosing) {
    const size_t start = end > 0 ? s.rfind(kFontOpening, end - 1) : std::string::npos;
    // A face is written escaped: the first ">" after the start ends the tag.
    return start != std::string::npos && s.find('>', start) + 1 == end ? start : std::string::npos;
  }
  for (const style_tag& t : kTags)
    if (t.close == end_tag) return ends_at(s, end, t.open) ? end - t.open.size() : std::string::npos;
  return std::string::npos;
}

// Whether s holds nothing but tags (text has its "<" escaped).
bool is_tags_only(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '<') return false;
    i = s.find('>', i);
    if (i == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

void html_append_escaped(std::string& out, std::string_view text) {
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

void html_writer::init(text_reader_state& st, unsigned flags) {
  line_.clear();
  font_tags_.clear();
  full_document_ = (flags & kReadHtmlDocument) != 0;
  font_ = -1;
  st.styles = 0;
  styles_ = {};
  line_start_ = {};
  line_start_open_ = true;
  table_open_ = false;
  next_cell_ = std::string::npos;
  link_start_ = std::string::npos;
  link_target_.clear();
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

const std::string& html_writer::font_tag(int font) {
  static const std::string none;
  if (font < 0) return none;
  if (size_t(font) >= font_tags_.size()) font_tags_.resize(size_t(font) + 1);
  std::string& tag = font_tags_[size_t(font)];
  if (tag.empty())
    if (const std::optional<std::string> face = encoding_font_name(font, false)) {
      tag = "<FONT FACE = \"";
      html_append_escaped(tag, *face);
      tag += "\">";
    }
  return tag;
}

void html_writer::append_opening(std::string& to, const open_elements& e) {
  to += font_tag(e.font);
  for (size_t i = 0; i < e.styles.count; ++i) to += tag_of(e.styles.bits[i]).open;
}

void html_writer::append_closing(std::string& to, const open_elements& e) const {
  for (size_t i = e.styles.count; i-- > 0;) to += tag_of(e.styles.bits[i]).close;
  if (e.font >= 0) to += "</FONT>";
}

void html_writer::set_style(text_reader_state& st, unsigned bit, bool on) {
  if (st.text_mode() || on == ((st.styles & bit) != 0)) return;
  st.styles ^= bit;
  auto& bits = styles_.bits;
  if (on) {
    line_ += tag_of(bit).open;
    bits[styles_.count++] = static_cast<unsigned char>(bit);
    return;
  }
  // The elements opened inside this one end before it and open again
  // after it.
  const size_t at = static_cast<size_t>(std::find(bits.begin(), bits.begin() + styles_.count, bit) - bits.begin());
  for (size_t i = styles_.count; i-- > at;) line_ += tag_of(bits[i]).close;
  std::copy(bits.begin() + at + 1, bits.begin() + styles_.count, bits.begin() + at);
  --styles_.count;
  for (size_t i = at; i < styles_.count; ++i) line_ += tag_of(bits[i]).open;
}

void html_writer::set_property(text_reader_state& st, int property, int value) {
  switch (property) {
    case kPropPlain:
      // Plain text ends every style (a group end brings them back).
      while (styles_.count > 0) set_style(st, styles_.bits[styles_.count - 1], false);
      st.size = encoding_default_size();
      break;
    case kPropBold: set_style(st, kStyleBold, value != 0); break;
    case kPropItalic: set_style(st, kStyleItalic, value != 0); break;
    case kPropUnderline: set_style(st, kStyleUnderline, value != 0); break;
    case kPropSubscript: set_style(st, kStyleSub, value != 0); break;
    case kPropSuperscript: set_style(st, kStyleSuper, value != 0); break;
    case kPropSmallCaps: set_style(st, kStyleSmallCaps, value != 0); break;
    case kPropColour:
      if (value == st.colour) break;
      close_link(st);
      if (value != 0 && value == st.blue) link_start_ = line_.size();
      st.colour = value;
      break;
    case kPropProtected: st.protect = value != 0; break;
    case kPropHidden: st.hidden = value != 0; break;
    case kPropFont: {
      if (st.text_mode() || st.colour != 0) break;
      const int font = rtf_row_font(st.font_map[value]);
      st.font = font;
      if (font == font_ || font_tag(font).empty()) break;
      // The styles open inside the old FONT go on inside the new one.
      append_closing(line_, open_now());
      font_ = font;
      append_opening(line_, open_now());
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
  for (size_t i = styles_.count; i-- > 0;)
    if (!(saved_styles & styles_.bits[i])) set_style(st, styles_.bits[i], false);
  for (const style_tag& t : kTags)
    if (!(st.styles & t.bit) && (saved_styles & t.bit)) set_style(st, t.bit, true);
}

void html_writer::close_link(text_reader_state& st) {
  if (link_start_ != std::string::npos && !link_target_.empty()) {
    const std::string text = line_.substr(link_start_);
    line_.resize(link_start_);
    hyperlink(st, link_target_, text);
  }
  link_start_ = std::string::npos;
  link_target_.clear();
}

void html_writer::put_char(text_reader_state& st, char32_t code) {
  if (st.hidden) {
    if (link_start_ != std::string::npos) append_utf8(link_target_, code);
    return;
  }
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
  html_append_escaped(line_, target);
  line_ += "\">";
  line_ += text;
  line_ += "</A>";
}

void html_writer::cell_end(text_reader_state&) {
  link_start_ = std::string::npos;
  const open_elements open = open_now();
  append_closing(line_, open);
  line_ += "</TD>\n";
  // The next cell opens here, whatever number of cells the row's
  // definition has: a row ends with the cell its last \cell ended, or with
  // one that text after it fills.
  next_cell_ = line_.size();
  line_ += "<TD>";
  append_opening(line_, open);
}

void html_writer::row_end(text_reader_state& st) {
  link_start_ = std::string::npos;
  if (next_cell_ != std::string::npos && is_tags_only(std::string_view(line_).substr(next_cell_))) {
    line_.resize(next_cell_);
  } else {
    append_closing(line_, open_now());
    line_ += "</TD>\n";
  }
  next_cell_ = std::string::npos;
  std::string& out = *st.output;
  if (!table_open_) {
    // What is open closes before the table (and before the paragraph mark
    // that precedes it).
    if (line_start_open_) {
      std::string closing;
      append_closing(closing, line_start_);
      const size_t at = ends_with(out, kParagraphMark) ? out.size() - kParagraphMark.size() : out.size();
      out.insert(at, closing);
    }
    out += "<TABLE>\n";
    table_open_ = true;
  }
  out += "<TR>\n<TD>";
  append_opening(out, line_start_);
  out += line_;
  out += "</TR>\n";
  line_.clear();
  // The row's last cell closed what was open.
  line_start_ = open_now();
  line_start_open_ = false;
}

void html_writer::place_line(text_reader_state& st) {
  link_start_ = std::string::npos;
  if (!line_.empty()) {
    if (!line_start_open_) append_opening(*st.output, line_start_);
    *st.output += line_;
    line_.clear();
    line_start_open_ = true;
  }
  line_start_ = open_now();
}

void html_writer::close_table(text_reader_state& st, std::string_view tag) {
  if (!table_open_) return;
  *st.output += tag;
  table_open_ = false;
}

void html_writer::paragraph_end(text_reader_state& st) {
  end_open_row(st);
  close_table(st, "</TABLE>\n");
  if (st.first_line_indent != 0) *st.output += kFirstLineIndent;
  place_line(st);
  *st.output += kParagraphMark;
}

void html_writer::indent_last_paragraph(text_reader_state& st) {
  if (st.first_line_indent != 0 && !line_.empty() && !table_open_) *st.output += kFirstLineIndent;
}

void html_writer::end_open_row(text_reader_state& st) {
  if (next_cell_ != std::string::npos) row_end(st);
}

void html_writer::flush_line(text_reader_state& st) {
  end_open_row(st);
  // The text ends: a table still open closes before the last line.
  close_table(st, line_.empty() ? "\n</TABLE>" : "</TABLE>\n");
  place_line(st);
}

void html_writer::trim_trailing(text_reader_state& st) {
  std::string& out = *st.output;
  if (ends_with(out, kParagraphMark))
    out.resize(out.size() - kParagraphMark.size());
  else if (!st.text_mode() && (st.flags & kReadParIsSpace) && ends_with(out, " "))
    out.pop_back();
}

void html_writer::drop_empty_style(text_reader_state& st) {
  std::string& out = *st.output;
  // Elements opened with nothing after them, elements with nothing in
  // them, and the paragraph ends of empty last lines are left out; what is
  // open at the end is the line's. A font or style changed after the last
  // paragraph end (as other programs write RTF) has ended its elements
  // after that mark: they end before it.
  const bool open = line_start_open_;
  for (bool dropped = true; dropped;) {
    dropped = false;
    const size_t end_tags = trailing_end_tags(out);
    if (const size_t mark = paragraph_mark_before(out, end_tags); mark != std::string::npos) {
      out.erase(mark, end_tags - mark);
      dropped = true;
    } else if (end_tags < out.size()) {
      const std::string_view end_tag = end_tag_at(out, end_tags);
      if (const size_t start = start_tag_before(out, end_tags, end_tag); start != std::string::npos) {
        out.erase(start, end_tags + end_tag.size() - start);
        dropped = true;
      }
    }
    while (open && styles_.count > 0) {
      const unsigned bit = styles_.bits[styles_.count - 1];
      if (!ends_with(out, tag_of(bit).open)) break;
      out.resize(out.size() - tag_of(bit).open.size());
      st.styles &= ~bit;
      --styles_.count;
      dropped = true;
    }
    if (const std::string& font = font_tag(font_); open && !font.empty() && styles_.count == 0 && ends_with(out, font)) {
      out.resize(out.size() - font.size());
      font_ = -1;
      dropped = true;
    }
  }
  // What is still open is closed, so that the HTML is well formed.
  if (open) append_closing(out, open_now());
  st.styles = 0;
  styles_ = {};
  font_ = -1;
}

void html_writer::end_document(text_reader_state& st) {
  if (full_document_) *st.output += "\n</BODY>\n</HTML>\n";
}

}  // namespace lexmere::text
