/*
 * Converts an HTML fragment into lxm markup in a single forward scan. fragment_reader turns
 * entities and UTF-8 bytes into text characters, block and br tags into paragraph ends, table cell
 * tags into blanks, and a few inline tags into bold, italic, underline, superscript and subscript,
 * all through an lxm_writer. Head, style, script and title elements are skipped whole, comments
 * are dropped, and other tags are passed over while their content is kept. Blanks and paragraph
 * ends are held back and only written before the next text, so a run of white space becomes one
 * blank and trailing ones are never written. html_fragment_to_lxm is the entry point.
 */
#include "text/html_fragment_reader.h"

#include <array>
#include <cstdlib>
#include <vector>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/html_reader.h"
#include "text/lxm_codec.h"
#include "text/lxm_writer.h"

namespace lexmere::text {
namespace {

// An inline tag name and the writer property it switches on; b and strong, i and em, and u and ins
// share a property.
struct styled_tag {
  std::string_view name;
  int property;
};
constexpr std::array<styled_tag, 8> kStyledTags{{{"b", kPropBold},
                                                 {"strong", kPropBold},
                                                 {"i", kPropItalic},
                                                 {"em", kPropItalic},
                                                 {"u", kPropUnderline},
                                                 {"ins", kPropUnderline},
                                                 {"sup", kPropSuperscript},
                                                 {"sub", kPropSubscript}}};

// Tags that end a paragraph, whether opening or closing; the name must already be lowercase, which
// tag() ensures.
bool is_block(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kBlocks{"p",  "div", "li", "h1", "h2",         "h3",
                                                            "h4", "h5",  "h6", "tr", "blockquote", "pre"};
  for (std::string_view b : kBlocks)
    if (name == b) return true;
  return false;
}

// Elements whose content is not text of the page.
bool is_left_out(std::string_view name) {
  return name == "head" || name == "style" || name == "script" || name == "title";
}

// Only HTML's ASCII white space counts here; a no-break space and other spaces are text.
bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The longest entity name or number read; a longer run is text.
constexpr size_t kMaxEntity = 32;

class fragment_reader {
 public:
  fragment_reader(std::string_view html, std::string& out) : s_(html) {
    st_.line_end = "\r\n";
    st_.output = &out;
  }
  void run();

 private:
  // An open styled element: its lowercase name and the writer styles in force before it, which are
  // restored when it closes.
  struct group {
    std::string name;
    unsigned styles;
  };

  void flush_pending();
  void text_char(char32_t c);
  void end_paragraph(bool always);
  void entity();
  void tag();
  size_t tag_end(size_t from) const;
  void skip_element(std::string_view name);

  std::string_view s_;
  // The next byte of s_ to read; every step of run() moves it forward.
  size_t pos_ = 0;
  text_reader_state st_;
  lxm_writer w_;
  std::vector<group> open_;
  // Set once text has been written since the last paragraph end; blanks and empty blocks met
  // before any text are dropped.
  bool line_has_text_ = false;
  bool blank_pending_ = false;
  // Paragraph ends not yet written. For example, "<p>a</p><p>b</p>" holds one end after "a",
  // writes it before "b", and never writes the last one.
  int paragraphs_pending_ = 0;
};

// Paragraph ends and a blank are written before what follows them, in the
// style they were met in: the fragment's last block adds no empty line to
// what it is pasted into.
void fragment_reader::flush_pending() {
  for (; paragraphs_pending_ > 0; --paragraphs_pending_) w_.paragraph_end(st_);
  if (blank_pending_) w_.put_char(st_, ' ');
  blank_pending_ = false;
}

void fragment_reader::text_char(char32_t c) {
  flush_pending();
  w_.put_char(st_, c);
  line_has_text_ = true;
}

// An opening br always counts, so "<br><br>" gives an empty line. Block tags count only after
// text, so nested or empty blocks add nothing. A pending blank is dropped, so no blank ends a
// line.
void fragment_reader::end_paragraph(bool always) {
  blank_pending_ = false;
  if (!line_has_text_ && !always) return;
  ++paragraphs_pending_;
  line_has_text_ = false;
}

// Reads "&name;", "&#n;" or "&#xn;" starting at the "&". The name stops at the first
// non-alphanumeric byte or at kMaxEntity bytes. Without a ";" right after the name, or when no
// character results, only the "&" is taken as text and the rest is read again as plain text.
void fragment_reader::entity() {
  const size_t n = s_.size();
  size_t end = pos_ + 1;
  const bool numeric = end < n && s_[end] == '#';
  if (numeric) ++end;
  while (end < n && end - pos_ < kMaxEntity && g_ascii_isalnum(s_[end])) ++end;
  const size_t name_start = pos_ + 1 + (numeric ? 1 : 0);
  char32_t c = 0;
  if (end < n && s_[end] == ';' && end > name_start) {
    const std::string name(s_.substr(name_start, end - name_start));
    if (numeric) {
      const bool hex = name[0] == 'x' || name[0] == 'X';
      char* stop = nullptr;
      const unsigned long v = std::strtoul(name.c_str() + (hex ? 1 : 0), &stop, hex ? 16 : 10);
      // Zero, numbers beyond U+10FFFF, surrogates, and trailing non-digits all give U+FFFD; for
      // example, in "&#x1G;" strtoul stops at "G".
      const bool valid = *stop == '\0' && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
      c = valid ? static_cast<char32_t>(v) : 0xFFFD;
    } else {
      // "apos" is matched here by name; every other name goes to html_entity_char.
      c = name == "apos" ? U'\'' : html_entity_char(name);
    }
  }
  if (!c) {
    text_char('&');  // no entity: the "&" is text
    ++pos_;
    return;
  }
  text_char(c);
  pos_ = end + 1;
}

// The position of the ">" that ends the tag at from, passing over quoted
// attribute values; the text's size when there is none.
size_t fragment_reader::tag_end(size_t from) const {
  char quote = 0;
  for (size_t p = from; p < s_.size(); ++p) {
    const char c = s_[p];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return p;
    }
  }
  return s_.size();
}

// Jumps past the first later tag starting with "</name", compared case-insensitively, so
// "</STYLE>" ends "<style>". Nested elements of the same name are not counted. Without such a tag,
// the rest of the text is skipped.
void fragment_reader::skip_element(std::string_view name) {
  const std::string closing = "</" + std::string(name);
  for (size_t p = s_.find("</", pos_); p != std::string_view::npos; p = s_.find("</", p + 2)) {
    if (p + closing.size() <= s_.size() &&
        g_ascii_strncasecmp(s_.data() + p, closing.c_str(), closing.size()) == 0) {
      const size_t gt = tag_end(p);
      pos_ = gt < s_.size() ? gt + 1 : s_.size();
      return;
    }
  }
  pos_ = s_.size();
}

void fragment_reader::tag() {
  const size_t n = s_.size();
  if (s_.substr(pos_, 4) == "<!--") {
    const size_t end = s_.find("-->", pos_ + 4);
    pos_ = end == std::string_view::npos ? n : end + 3;
    return;
  }
  size_t p = pos_ + 1;
  const bool closing = p < n && s_[p] == '/';
  if (closing) ++p;
  const size_t name_start = p;
  if (p < n && g_ascii_isalpha(s_[p]))
    while (p < n && g_ascii_isalnum(s_[p])) ++p;
  // "<!" and "<?" are passed over like tags; a "<" before anything else, such as in "a < b", is
  // text.
  if (p == name_start && !(p < n && (s_[p] == '!' || s_[p] == '?'))) {
    text_char('<');  // "<" before no tag name is text
    ++pos_;
    return;
  }
  std::string name(s_.substr(name_start, p - name_start));
  for (char& c : name) c = g_ascii_tolower(c);
  const size_t gt = tag_end(p);
  // Attributes are skipped; a tag without a ">" runs to the end of the text.
  pos_ = gt < n ? gt + 1 : n;

  if (is_block(name) || name == "br") {
    end_paragraph(name == "br" && !closing);
    return;
  }
  // Cells put a blank between their contents, so "<td>a</td><td>b</td>" reads "a b".
  if (name == "td" || name == "th") {
    if (line_has_text_) blank_pending_ = true;
    return;
  }
  // Only an opening tag skips the element; a stray closing tag is ignored.
  if (!closing && is_left_out(name)) {
    skip_element(name);
    return;
  }
  for (const styled_tag& t : kStyledTags) {
    if (name != t.name) continue;
    if (!closing) {
      // Held paragraph ends and any held blank are written first, before the new style begins.
      flush_pending();
      open_.push_back({name, st_.styles});
      w_.set_property(st_, t.property, 1);
      return;
    }
    // The closing tag closes its element and whatever was left open inside it.
    for (size_t i = open_.size(); i-- > 0;) {
      if (open_[i].name != name) continue;
      // pop_style restores the styles saved when the element opened; a closing tag with no open
      // match changes nothing.
      w_.pop_style(st_, open_[i].styles);
      open_.resize(i);
      break;
    }
    return;
  }
}

// Sets up the writer and the converter, then dispatches byte by byte on blanks, "&", "<" and
// everything else, stopping at the first NUL byte. A byte that is not valid UTF-8 is consumed
// alone and read as U+FFFD.
void fragment_reader::run() {
  w_.init(st_, 0);
  st_.size = encoding_default_size();
  lxm_convert_begin(false);
  w_.begin_document(st_);
  const size_t n = s_.size();
  while (pos_ < n) {
    const char c = s_[pos_];
    if (c == '\0') break;
    if (is_blank(c)) {
      if (line_has_text_) blank_pending_ = true;
      ++pos_;
      continue;
    }
    if (c == '&') {
      entity();
      continue;
    }
    if (c == '<') {
      tag();
      continue;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(s_.data()) + pos_;
    const auto d = utf8_decode(p, reinterpret_cast<const unsigned char*>(s_.data()) + n);
    pos_ += d ? static_cast<size_t>(d->length) : 1;
    text_char(d ? d->code : 0xFFFD);
  }
  // Flushes the last line, drops a style that has no text, and closes the document; held blanks
  // and paragraph ends are never written.
  w_.flush_line(st_);
  w_.drop_empty_style(st_);
  w_.end_document(st_);
  lxm_convert_end();
}

}  // namespace

// Each call runs a fresh reader that writes into its own string.
std::string html_fragment_to_lxm(std::string_view html) {
  std::string out;
  fragment_reader(html, out).run();
  return out;
}

}  // namespace lexmere::text
