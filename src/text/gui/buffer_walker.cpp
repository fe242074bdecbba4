#include "text/gui/buffer_walker.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/ascii_span.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/lxm_writer.h"
#include "text/rtf_scan.h"
#include "text/rtf_writer.h"

namespace lexmere::textgui {

using namespace text;

namespace {

// What a colour group saved when it opened (the reader's group record).
struct saved_group {
  unsigned styles;
  int font, saved_font, size;
  bool protect;
};

// The text of a range of the buffer, fetched kPieceChars characters at a
// time: one copy out of the buffer per run would cost an allocation and a
// walk of its lines for each. A slice keeps an embedded object's 0xFFFC,
// so that characters count as the buffer's offsets do.
class piece_reader {
 public:
  piece_reader(const GtkTextIter& start, const GtkTextIter& end) : at_(start), end_(end) {}
  piece_reader(const piece_reader&) = delete;
  piece_reader& operator=(const piece_reader&) = delete;
  ~piece_reader() { g_free(piece_); }

  // Gives take() the next `chars` characters, in one or more parts.
  template <class Take>
  void read(long chars, Take take) {
    while (chars > 0) {
      if (p_ == piece_end_ && !fetch()) return;
      const char* q = p_;
      while (chars > 0 && q < piece_end_) {
        // ASCII characters are bytes: look no further than the count.
        const size_t within = std::min(static_cast<size_t>(piece_end_ - q), static_cast<size_t>(chars));
        const size_t ascii = ascii_span(std::string_view(q, within), 0, 0x7F);
        if (ascii > 0) {
          q += ascii;
          chars -= static_cast<long>(ascii);
        } else {
          q = g_utf8_next_char(q);
          --chars;
        }
      }
      take(std::string_view(p_, static_cast<size_t>(q - p_)));
      p_ = q;
    }
  }

 private:
  static constexpr int kPieceChars = 16384;

  bool fetch() {
    if (gtk_text_iter_compare(&at_, &end_) >= 0) return false;
    GtkTextIter next = at_;
    if (!gtk_text_iter_forward_chars(&next, kPieceChars) || gtk_text_iter_compare(&next, &end_) > 0) next = end_;
    g_free(piece_);
    piece_ = gtk_text_iter_get_slice(&at_, &next);
    p_ = piece_;
    piece_end_ = piece_ + strlen(piece_);
    at_ = next;
    return p_ < piece_end_;
  }

  GtkTextIter at_, end_;
  gchar* piece_ = nullptr;
  const char* p_ = nullptr;
  const char* piece_end_ = nullptr;
};

class walker {
 public:
  walker(const format_table& formats, unsigned flags, std::string_view line_end, std::string& out)
      : formats_(formats) {
    st_.flags = flags;
    st_.line_end = std::string(line_end);
    st_.output = &out;
    st_.font_map = rtf_registry_font_map();
    st_.red = kColourRed;
    st_.green = kColourGreen;
    st_.blue = kColourBlue;
  }

  void run(const GtkTextIter& start, const GtkTextIter& end);

 private:
  bool text_mode() const { return st_.text_mode(); }
  void enter(const char_format& f);
  void open_group(const char_format& f);
  void close_group();
  void styles_to(unsigned wanted);
  void paragraph_start(const char_format& f);
  void text(const char_format& f, std::string_view utf8);
  void character(const char_format& f, char32_t c);
  void newline();

  const format_table& formats_;
  lxm_writer w_;
  text_reader_state st_;
  bool in_group_ = false;
  unsigned char group_colour_ = kColourNone;
  saved_group saved_{};
  bool at_paragraph_start_ = true;
  special_code_digits special_;
};

void walker::close_group() {
  if (!in_group_) return;
  w_.pop_style(st_, saved_.styles);
  if (st_.colour != 0) w_.set_property(st_, kPropColour, 0);
  st_.font = saved_.font;
  st_.saved_font = saved_.saved_font;
  st_.size = saved_.size;
  st_.protect = saved_.protect;
  in_group_ = false;
  group_colour_ = kColourNone;
  special_.reset();
}

void walker::open_group(const char_format& f) {
  saved_ = {st_.styles, st_.font, st_.saved_font, st_.size, st_.protect};
  in_group_ = true;
  group_colour_ = f.colour;
  if (f.colour == kColourBlue) {
    w_.set_property(st_, kPropColour, st_.blue);
    w_.set_property(st_, kPropUnderline, 1);
    return;
  }
  w_.set_property(st_, kPropProtected, 1);
  w_.set_property(st_, kPropColour, f.colour == kColourGreen ? st_.green : st_.red);
  if (f.colour == kColourGreen) w_.set_property(st_, kPropSuperscript, 1);
}

// Brings the writer's styles to `wanted` as style words of the reader
// would: styles that end are closed first, the last opened first; then the
// new ones open in the order of the codes.
void walker::styles_to(unsigned wanted) {
  const unsigned have = st_.styles;
  auto off = [&](unsigned bit, int property) {
    if ((have & bit) && !(wanted & bit)) w_.set_property(st_, property, 0);
  };
  auto on = [&](unsigned bit, int property) {
    if (!(have & bit) && (wanted & bit)) w_.set_property(st_, property, 1);
  };
  off(kStyleUnderline, kPropUnderline);
  off(kStyleSmallCaps, kPropSmallCaps);
  off(kStyleItalic, kPropItalic);
  const unsigned script = kStyleSuper | kStyleSub;
  if ((have & script) && !(wanted & script)) w_.end_subsup(st_);
  off(kStyleBold, kPropBold);
  on(kStyleBold, kPropBold);
  if ((wanted & kStyleSuper) && !(have & kStyleSuper)) w_.set_property(st_, kPropSuperscript, 1);
  if ((wanted & kStyleSub) && !(have & kStyleSub)) w_.set_property(st_, kPropSubscript, 1);
  on(kStyleItalic, kPropItalic);
  on(kStyleSmallCaps, kPropSmallCaps);
  on(kStyleUnderline, kPropUnderline);
}

void walker::enter(const char_format& f) {
  if (text_mode()) return;
  if (in_group_ && (f.colour != group_colour_)) close_group();
  if (!in_group_ && f.colour != kColourNone) open_group(f);
  if (group_colour_ == kColourRed || group_colour_ == kColourGreen) return;  // their digits carry no styles
  styles_to(f.styles);
  if (f.size != st_.size) w_.set_property(st_, kPropSize, f.size);
  if (f.font != st_.font) w_.set_property(st_, kPropFont, f.font);
}

void walker::paragraph_start(const char_format& f) {
  at_paragraph_start_ = false;
  if (text_mode()) return;
  if (f.row >= 0) {
    st_.cell_edges = formats_.row_edges(f.row);
    if (!st_.inside_table) {
      st_.inside_table = true;
      st_.first_line_indent = 0;
    }
  } else if (f.indent != 0) {
    st_.first_line_indent = f.indent;
  }
  if (f.centred && !st_.centred) {
    st_.centred = true;
    w_.set_property(st_, kPropCentred, 0);
  }
}

void walker::newline() {
  if (st_.inside_table && !text_mode()) {
    close_group();
    w_.cell_end(st_);
    ++st_.cell_count;
    w_.row_end(st_);
    st_.row_ended = true;
    st_.cell_count = 0;
  } else {
    const bool par_is_space = (st_.flags & kReadParIsSpace) && !st_.paragraphs_forced;
    if (text_mode() || !par_is_space)
      w_.paragraph_end(st_);
    else
      w_.put_char(st_, ' ');
    st_.row_ended = false;
  }
  st_.first_line_indent = 0;
  st_.inside_table = false;
  st_.centred = false;
  at_paragraph_start_ = true;
}

void walker::character(const char_format& f, char32_t c) {
  if (c == '\n') {
    newline();
    return;
  }
  if (group_colour_ == kColourRed) {  // a special code: pairs of hex digits are its bytes
    if (auto byte = special_.feed(c)) w_.special_code(st_, *byte);
    return;
  }
  if (c == '\t' && f.cell && st_.inside_table && !text_mode()) {
    w_.cell_end(st_);
    ++st_.cell_count;
    return;
  }
  switch (c) {
    case 0xAD: w_.soft_hyphen(st_); break;
    case 0x2011: w_.nb_hyphen(st_); break;
    case 0x2028: w_.line_break(st_); break;
    case 0xFFFC: break;  // an embedded object has no text
    default: w_.put_char(st_, c);
  }
}

void walker::text(const char_format& f, std::string_view utf8) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  while (p < end) {
    if (at_paragraph_start_) {
      paragraph_start(f);
      enter(f);
    }
    if (group_colour_ != kColourRed) {  // a run of printable ASCII at once
      const size_t n = ascii_span(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)), 0x20, 0x7E);
      if (n > 0) {
        w_.put_ascii(st_, std::string_view(reinterpret_cast<const char*>(p), n));
        p += n;
        continue;
      }
    }
    const gunichar c = g_utf8_get_char(reinterpret_cast<const char*>(p));
    p = reinterpret_cast<const unsigned char*>(g_utf8_next_char(reinterpret_cast<const char*>(p)));
    character(f, c);
  }
}

void walker::run(const GtkTextIter& start, const GtkTextIter& end) {
  w_.init(st_, st_.flags);
  st_.size = encoding_default_size();
  lxm_convert_begin(false);
  w_.begin_document(st_);
  w_.set_property(st_, kPropFont, 0);
  // The format tags in force: those at the start, then whatever each
  // toggle turns on or off. Asking the buffer for every tag at every run
  // would walk its tree each time.
  struct in_force {
    GtkTextTag* tag;
    const char_format* format;
    int priority;
  };
  std::vector<in_force> active;
  auto update = [&](GSList* tags, bool on) {
    for (GSList* t = tags; t; t = t->next) {
      GtkTextTag* tag = GTK_TEXT_TAG(t->data);
      const char_format* format = formats_.format_of(tag);
      if (!format) continue;
      auto it = std::find_if(active.begin(), active.end(), [&](const in_force& a) { return a.tag == tag; });
      if (on && it == active.end()) active.push_back({tag, format, gtk_text_tag_get_priority(tag)});
      if (!on && it != active.end()) active.erase(it);
    }
    g_slist_free(tags);
  };
  // The strongest tag's format rules a run.
  const char_format plain = formats_.default_format();
  auto strongest = [&]() -> const char_format& {
    const in_force* top = nullptr;
    for (const in_force& a : active)
      if (!top || a.priority > top->priority) top = &a;
    return top ? *top->format : plain;
  };
  update(gtk_text_iter_get_tags(&start), true);
  piece_reader pieces(start, end);
  // Runs are bounded by offsets: comparing iterators costs more than
  // reading their offsets once.
  const long end_offset = gtk_text_iter_get_offset(&end);
  long offset = gtk_text_iter_get_offset(&start);
  GtkTextIter at = start;
  while (offset < end_offset) {
    long run_end = end_offset;
    if (gtk_text_iter_forward_to_tag_toggle(&at, nullptr)) run_end = std::min<long>(gtk_text_iter_get_offset(&at), end_offset);
    const char_format& f = strongest();
    if (!at_paragraph_start_) enter(f);
    pieces.read(run_end - offset, [&](std::string_view utf8) { text(f, utf8); });
    offset = run_end;
    if (offset == end_offset) break;
    update(gtk_text_iter_get_toggled_tags(&at, FALSE), false);
    update(gtk_text_iter_get_toggled_tags(&at, TRUE), true);
  }
  close_group();
  if (!text_mode()) {
    styles_to(0);
    if (st_.size != encoding_default_size()) w_.set_property(st_, kPropSize, encoding_default_size());
  }
  w_.indent_last_paragraph(st_);  // as the readers of RTF and marked-up text do at their end
  w_.flush_line(st_);
  w_.drop_empty_style(st_);
  w_.end_document(st_);
  lxm_convert_end();
}

}  // namespace

std::string buffer_to_lxm(const format_table& formats, const GtkTextIter& start, const GtkTextIter& end,
                          unsigned flags, std::string_view line_end) {
  std::string out;
  // About a byte a character, and some for the codes.
  const size_t chars = static_cast<size_t>(gtk_text_iter_get_offset(&end) - gtk_text_iter_get_offset(&start));
  out.reserve(chars + chars / 8);
  walker(formats, flags, line_end, out).run(start, end);
  return out;
}

}  // namespace lexmere::textgui
