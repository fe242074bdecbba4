/*
 * Converts an HTML string into marked-up text in one left-to-right pass: run() sorts each byte
 * into a blank, an entity, a tag or a plain character, and passes each result to an lxm_writer
 * through the shared reader state st_. Opening tags push style groups that save the font, size and
 * styles, and any closing tag pops one to restore them. Nested divs become table cells and rows.
 * html_to_lxm builds a fresh reader for each call.
 */
#include "text/html_reader.h"

#include <cstdlib>
#include <iterator>
#include <vector>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/lxm_writer.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

// The Latin-1 entities of HTML 4.0, U+00A0 onwards.
constexpr const char* kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// An entity name is letters and digits; a longer run is no entity.
constexpr size_t kMaxEntityName = 32;

// The five ASCII white-space characters; run() turns each run of them into a single blank.
bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// What a group saves when it opens and restores when it closes.
struct style_group {
  int font, saved_font, size;
  unsigned styles;
};

class html_reader {
 public:
  html_reader(std::string_view html, bool utf8, std::string& out) : s_(html), utf8_(utf8) {
    st_.flags = 0;
    st_.line_end = "\r\n";
    st_.output = &out;
    st_.red = 1;
    st_.green = 2;
    st_.blue = 3;
  }
  void run();

 private:
  void open_group() { groups_.push_back({st_.font, st_.saved_font, st_.size, st_.styles}); }
  void close_group();
  void apply_style(std::string_view attributes);
  void entity();
  void tag();

  std::string_view s_;
  bool utf8_;
  size_t pos_ = 0;
  text_reader_state st_;
  lxm_writer w_;
  std::vector<style_group> groups_;
  // Starts true, so blanks at the start of the input are dropped.
  bool after_blank_ = true;
  // The first div opens the container. A div inside it is a cell, open until its closing tag, and
  // cells_ counts the cells that have ended.
  bool container_open_ = false;
  bool cell_open_ = false;
  size_t cells_ = 0;
};

void html_reader::close_group() {
  // A closing tag with no group left does nothing.
  if (groups_.empty()) return;
  const style_group g = groups_.back();
  groups_.pop_back();
  w_.pop_style(st_, g.styles);
  st_.font = g.font;
  st_.saved_font = g.saved_font;
  st_.size = g.size;
}

void html_reader::apply_style(std::string_view a) {
  // The offsets skip the key: 14 is the length of "font-family: '", and 11 is the length of
  // "font-size: ". A face that is not in the registry gives font 0.
  if (size_t at = a.find("font-family: '"); at != std::string_view::npos) {
    const size_t from = at + 14;
    const size_t to = a.find('\'', from);
    const std::string face(a.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    const encoding_font* f = encoding_find_font_by_name(face);
    st_.font = f ? encoding_font_index(f) : 0;
  }
  if (size_t at = a.find("font-size: "); at != std::string_view::npos) {
    // atoi reads the leading digits of at most 8 bytes: "12pt" gives 12 and so the small size plus
    // one, while "9px" gives the small size.
    const int n = std::atoi(std::string(a.substr(at + 11, 8)).c_str());
    const int small = encoding_small_size();
    w_.set_property(st_, kPropSize, n > 9 ? small + 1 : small);
  }
  if (a.find("vertical-align: text-top;") != std::string_view::npos) w_.set_property(st_, kPropSuperscript, 1);
}

void html_reader::entity() {
  const size_t n = s_.size();
  size_t end = pos_ + 1;
  while (end < n && end - pos_ - 1 < kMaxEntityName && g_ascii_isalnum(s_[end])) ++end;
  if (end >= n || s_[end] != ';' || end == pos_ + 1) {
    w_.put_char(st_, '&');  // no entity: the "&" is text
    ++pos_;
    return;
  }
  const std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
  // An unknown name such as "&foo;" is logged and consumed, and nothing is written for it.
  if (char32_t c = html_entity_char(name))
    w_.put_char(st_, c);
  else
    text_log("WARNING: unknown entity: &" + std::string(name) + "!");
  pos_ = end + 1;
}

void html_reader::tag() {
  const size_t n = s_.size();
  // A "<!...>" tag is skipped whole; with no ">" after it, the rest of the input is skipped.
  if (pos_ + 1 < n && s_[pos_ + 1] == '!') {
    const size_t gt = s_.find('>', pos_);
    pos_ = gt == std::string_view::npos ? n : gt + 1;
    return;
  }
  const size_t gt_at = s_.find('>', pos_);
  const size_t close = gt_at == std::string_view::npos ? n : gt_at;
  size_t p = pos_ + 1;
  const bool closing = p < n && s_[p] == '/';
  if (closing) ++p;
  const size_t name_start = p;
  while (p < close && g_ascii_isalpha(s_[p])) ++p;
  std::string name(s_.substr(name_start, p - name_start));
  for (char& c : name) c = g_ascii_tolower(c);
  const std::string_view attributes = s_.substr(p, close - p);
  const std::string_view whole = s_.substr(pos_, close - pos_);
  // pos_ moves past the tag before the tag is acted on, so no handler advances it.
  pos_ = close < n ? close + 1 : n;

  if (!closing) {
    if (name == "html" || name == "head" || name == "body" || name == "form") {
      open_group();
    } else if (name == "br") {
      w_.line_break(st_);
    } else if (name == "div") {
      open_group();
      if (!container_open_) {
        container_open_ = true;
        cells_ = 0;
        st_.cell_edges.clear();
      } else {
        cell_open_ = true;
        if (st_.cell_edges.size() < kMaxCellEdges)
          st_.cell_edges.push_back(static_cast<int>(st_.cell_edges.size() + 1) * 1200);
        apply_style(attributes);
      }
    } else if (name == "span") {
      open_group();
      apply_style(attributes);
    } else {
      text_log("WARNING: unknown tag " + std::string(whole.substr(0, 100)));
    }
    return;
  }
  if (name == "div") {
    // A closing div ends a cell if one is open; otherwise it ends the container, which makes a row
    // if any edges were set and otherwise discards the line.
    if (cell_open_) {
      st_.cell_count = cells_;
      w_.cell_end(st_);
      ++cells_;
      cell_open_ = false;
    } else {
      if (!st_.cell_edges.empty())
        w_.row_end(st_);
      else
        w_.discard_line();
      container_open_ = false;
    }
    after_blank_ = false;
  }
  close_group();
}

void html_reader::run() {
  w_.init(st_, 0);
  st_.size = encoding_default_size();
  lxm_convert_begin(false);
  w_.begin_document(st_);
  const size_t n = s_.size();
  while (pos_ < n) {
    const char c = s_[pos_];
    // A NUL byte ends the input early.
    if (c == '\0') break;
    if (is_blank(c)) {
      if (!after_blank_) {
        w_.put_char(st_, ' ');
        after_blank_ = true;
      }
      ++pos_;
      continue;
    }
    if (c == '&') {
      entity();
      after_blank_ = false;
      continue;
    }
    if (c == '<') {
      tag();
      continue;
    }
    after_blank_ = false;
    const unsigned char b = static_cast<unsigned char>(c);
    // In UTF-8 mode a lead byte decodes its whole sequence; an invalid sequence writes U+FFFD and
    // skips one byte.
    if (utf8_ && b >= 0x80) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(s_.data()) + pos_;
      auto d = utf8_decode(p, reinterpret_cast<const unsigned char*>(s_.data()) + n);
      pos_ += d ? static_cast<size_t>(d->length) : 1;
      w_.put_char(st_, d ? d->code : 0xFFFD);
      continue;
    }
    ++pos_;
    w_.put_char(st_, b);
  }
  // A blank still pending at the end is dropped before the last line is flushed.
  if (after_blank_) w_.drop_final_blank();
  w_.flush_line(st_);
  w_.drop_empty_style(st_);
  w_.end_document(st_);
  lxm_convert_end();
}

}  // namespace

char32_t html_entity_char(std::string_view name) {
  if (name == "quot") return '"';
  if (name == "amp") return '&';
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  // The index gives the code point: "copy" is entry 9, so it maps to 0xA0 + 9 = U+00A9.
  for (size_t i = 0; i < std::size(kLatin1Entities); ++i)
    if (name == kLatin1Entities[i]) return static_cast<char32_t>(0xA0 + i);
  return 0;
}

std::optional<std::string> html_to_lxm(std::string_view html, std::string_view writer_name, bool utf8) {
  if (writer_name != "lxm") return std::nullopt;
  std::string out;
  html_reader(html, utf8, out).run();
  return out;
}

}  // namespace lexmere::text
