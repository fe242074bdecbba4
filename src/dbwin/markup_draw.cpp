/*
 * Draws styled markup text with Pango into a rectangle on a cairo device, or only measures it.
 * markup_draw_text first turns the input into UTF-8. For markup, cutRuns splits the decoded
 * characters into Runs of one face, style and size, acting on style escapes, footnote numbers,
 * note heads and small capitals. Layouter then cuts the runs into Pieces at line feeds, measures
 * each with its own PangoLayout, wraps them into Lines at blanks or hyphens, and draws them. Font
 * descriptions stay in a process-wide cache keyed by surface type, face, style and size until
 * markup_font_cache_free. picture_paint paints a scaled image and narrows the rectangle by its
 * width.
 */
#include "dbwin/markup_draw.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"

namespace lexmere::dbwin {

namespace {

// Registry fonts with this charset get their bytes 0x80-0xFF moved to U+F080-U+F0FF when drawn.
constexpr int kSymbolCharset = 2;
// The index of a letter here is the bit its escape toggles: "\I" sets 1u << 3, and "\i" clears it.
constexpr const char* kStyleLetters = "BCHIKLUX";
// Green (0x00BBGGRR), as the editors colour a footnote number.
constexpr uint32_t kNoteNumberColor = 0x00FF00u;

// One font per (device technology, face, style, size); a link counts as
// underline, both giving the same font.
using FontKey = std::tuple<int, int, unsigned, int>;
// The cache owns its descriptions; they are freed only by markup_font_cache_free.
std::map<FontKey, PangoFontDescription*>& fontCache() {
  static std::map<FontKey, PangoFontDescription*> cache;
  return cache;
}

// Without a cairo context the technology part of the key is 0, so measuring-only fonts are cached
// apart from drawing fonts.
const PangoFontDescription* fontGet(const MarkupDevice& dev, int face, unsigned style, int size) {
  int technology = dev.cr ? int(cairo_surface_get_type(cairo_get_target(dev.cr))) : 0;
  style &= ~STYLE_NOTE_NUMBER;  // a colour, not a font
  unsigned keyStyle = (style & STYLE_LINK) ? ((style & ~STYLE_LINK) | STYLE_UNDERLINE) : style;
  FontKey key{technology, face, keyStyle, size};
  auto& cache = fontCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  bool small = style & (STYLE_SMALL | STYLE_SUPER | STYLE_SUB);
  int base = small ? text::encoding_small_size() : text::encoding_default_size();
  // Base sizes 20 and 24 are used when the registry gives none, the smaller one for small,
  // superscript and subscript text.
  if (base <= 0) base = small ? 20 : 24;
  PangoFontDescription* d = pango_font_description_new();
  std::string name = markup_face_name(face);
  pango_font_description_set_family(d, name.empty() ? "Sans" : name.c_str());
  // Base 24, size 10 at 96 dpi gives 24 * 10 * 96 / 1440 = 16 pixels; the result is never below 1
  // pixel.
  double pixels = double(base) * size * dev.dpi / 1440.0;
  pango_font_description_set_absolute_size(d, std::max(1.0, pixels) * PANGO_SCALE);
  pango_font_description_set_weight(d, (style & STYLE_BOLD) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, (style & STYLE_ITALIC) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  cache.emplace(key, d);
  return d;
}

struct Run {
  // Face -1 means the default face (markup_face_name of a negative face).
  int face = -1;
  unsigned style = 0;
  int size = 10;
  std::string text;  // UTF-8
};

struct Piece {
  size_t run = 0;
  size_t start = 0, len = 0;  // bytes of the run's text
  // A piece that endsLine also makes lay start a new line after it.
  bool endsLine = false;  // a line feed followed (it is not drawn)
  int width = 0, height = 0, ascent = 0, shift = 0;
  PangoLayout* layout = nullptr;  // set by measuring
};

struct Line {
  std::vector<Piece> pieces;
  int height = 0, ascent = 0;
};

bool isSymbolFace(int face) {
  if (face < 0) return false;
  const text::encoding_font* f = text::encoding_font_get(face);
  return f && f->charset == kSymbolCharset;
}

// The characters of the text with the registry font of each.
struct Char {
  char32_t code;
  int font;
};

// The iterator stops at the first 0 it yields, so a NUL character ends the text.
std::vector<Char> decode(std::string_view text, bool utf8) {
  std::vector<Char> out;
  text::lxm_iter it = text::lxm_iter_new(text, false);
  if (utf8) text::lxm_iter_set_utf8(it, std::ptrdiff_t(text.size()));
  while (char32_t c = text::lxm_iter_next(it)) out.push_back({c, it.char_font});
  return out;
}

char32_t upper(char32_t c) { return g_unichar_toupper(c); }

bool isDigit(const std::vector<Char>& chars, size_t i) {
  return i < chars.size() && chars[i].code >= '0' && chars[i].code <= '9';
}

// A footnote number at i (0x1E): 0x1E, a digit, and a 0x1F somewhere
// after; the index of that 0x1F, else 0.
size_t footnoteEnd(const std::vector<Char>& chars, size_t i) {
  // Only the digits right after 0x1E are drawn; anything else before the 0x1F is dropped. 0x1E
  // "12a" 0x1F draws "12".
  if (!isDigit(chars, i + 1)) return 0;
  for (size_t j = i + 2; j < chars.size(); ++j)
    if (chars[j].code == 0x1F) return j;
  return 0;
}

// Whether position i starts a line (what stands before it is a line end,
// or nothing).
bool atLineStart(const std::vector<Char>& chars, size_t i) {
  while (i > 0 && chars[i - 1].code == '\r') --i;
  // Carriage returns before i are passed over, so a head after "\n\r" still counts as starting a
  // line.
  return i == 0 || chars[i - 1].code == '\n';
}

// A note's head at i ("\N", digits, anything up to "\n"): the index of the
// last character it takes (with one blank, CR and LF after "\n"), else 0.
size_t noteHeadEnd(const std::vector<Char>& chars, size_t i) {
  // The character after "\N" must be a digit; a head with no "\n" after it takes the rest of the
  // text.
  if (!isDigit(chars, i + 2)) return 0;
  size_t j = i + 3;
  while (j + 1 < chars.size() && !(chars[j].code == '\\' && chars[j + 1].code == 'n')) ++j;
  if (j + 1 >= chars.size()) return chars.size() - 1;
  j += 1;  // the "n" of "\n"
  // At most one blank, one CR and one LF, in that order, are taken after "\n".
  for (char32_t skip : {U' ', U'\r', U'\n'})
    if (j + 1 < chars.size() && chars[j + 1].code == skip) ++j;
  return j;
}

std::vector<Run> cutRuns(const std::vector<Char>& chars, int zoom) {
  // The first run starts at face -1 and zoom size; startRun reuses an empty current run instead of
  // adding another.
  std::vector<Run> runs(1);
  runs[0].size = zoom;
  auto current = [&]() -> Run& { return runs.back(); };
  auto startRun = [&](int face, unsigned style, int size) {
    if (current().text.empty()) {
      current().face = face;
      current().style = style;
      current().size = size;
    } else {
      runs.push_back(Run{face, style, size, {}});
    }
  };
  // The digits from `from` on as a note number; the style in force before
  // goes on after it.
  auto drawNumber = [&](const std::vector<Char>& cs, size_t from, size_t end) {
    // The number is drawn as a superscript at zoom size, then the face, style and size in force
    // before resume.
    const Run before = current();
    startRun(before.face, before.style | STYLE_SUPER | STYLE_NOTE_NUMBER, zoom);
    for (size_t k = from; k < end && g_unichar_isdigit(cs[k].code); ++k) text::append_utf8(current().text, cs[k].code);
    startRun(before.face, before.style, before.size);
  };
  bool first = true;
  bool lastUpper = false;  // small capitals: the previous letter was upper case
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i].code;
    int face = chars[i].font > 0 ? chars[i].font : -1;
    bool wasFirst = first;
    first = false;
    // Control codes 1-7, CR and DEL are not drawn.
    if ((c >= 1 && c <= 7) || c == 13 || c == 127) continue;
    if (c == 21) {
      // Code 21 becomes a line feed, except as the very first character.
      if (!wasFirst) text::append_utf8(current().text, '\n');
      continue;
    }
    if (c == 0x1E) {
      if (size_t end = footnoteEnd(chars, i); end != 0) {
        drawNumber(chars, i + 1, end);
        i = end;
        continue;
      }
    }
    if (c == '\\' && i + 1 < chars.size() && chars[i + 1].code == 'N' && atLineStart(chars, i)) {
      if (size_t end = noteHeadEnd(chars, i); end != 0) {
        drawNumber(chars, i + 2, end);
        text::append_utf8(current().text, ' ');
        i = end;
        continue;
      }
    }
    if (c == '\\' && i + 1 < chars.size()) {
      char32_t n = chars[i + 1].code;
      const char* pos = n < 128 ? std::strchr(kStyleLetters, g_ascii_toupper(char(n))) : nullptr;
      if (pos && n != 0) {
        unsigned bit = 1u << (pos - kStyleLetters);
        unsigned style = g_ascii_isupper(char(n)) ? (current().style | bit) : (current().style & ~bit);
        // A style escape resets the size to zoom, ending any small-capital size.
        startRun(current().face, style, zoom);
        ++i;
        if (bit == STYLE_LINK && (style & STYLE_LINK)) {
          // The link head: "<...>" when "<" is one of the next two
          // characters (up to the text's end when no ">" follows), else the
          // one kind letter.
          size_t j = i + 1;
          bool angled = (j < chars.size() && chars[j].code == '<') ||
                        (j + 1 < chars.size() && chars[j + 1].code == '<');
          if (angled) {
            while (j < chars.size() && chars[j].code != '>') ++j;
            // With no ">" the head runs to the text's end and i stops there; otherwise i rests on
            // ">".
            i = std::min(j, chars.size());
          } else if (j < chars.size()) {
            i = j;
          }
        }
        continue;
      }
      // Any other escaped character is drawn with its backslash.
      if (face != current().face) startRun(face, current().style, current().size);
      text::append_utf8(current().text, '\\');
      text::append_utf8(current().text, n);
      ++i;
      continue;
    }
    if (face != current().face) startRun(face, current().style, current().size);
    // Lower-case letters are drawn upper case at three quarters of zoom (zoom 10 gives 7); an
    // upper-case letter returns to zoom.
    if (current().style & STYLE_SMALL_CAPS) {
      bool lower = g_unichar_islower(c);
      bool up = g_unichar_isupper(c);
      int small = zoom * 3 / 4;
      if (lower && (lastUpper || current().text.empty()) && current().size != small) {
        startRun(current().face, current().style, small);
      } else if (up && current().size != zoom) {
        startRun(current().face, current().style, zoom);
      }
      if (lower) c = upper(c);
      if (lower || up) lastUpper = up;
    }
    if (isSymbolFace(current().face) && c >= 0x80 && c <= 0xFF) c |= 0xF000;
    text::append_utf8(current().text, c);
  }
  return runs;
}

class Layouter {
 public:
  // A context made from the font map allows measuring without a drawing surface.
  Layouter(MarkupDevice& dev, std::vector<Run>& runs) : dev_(dev), runs_(runs) {
    if (dev.cr) {
      context_ = pango_cairo_create_context(dev.cr);
    } else {
      context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
    }
  }
  ~Layouter() {
    for (PangoLayout* l : owned_) g_object_unref(l);
    g_object_unref(context_);
  }

  // Each measured piece keeps its own layout, drawn later as it is.
  void measure(Piece& p) {
    const Run& r = runs_[p.run];
    PangoLayout* l = pango_layout_new(context_);
    owned_.push_back(l);
    pango_layout_set_font_description(l, fontGet(dev_, r.face, r.style, r.size));
    pango_layout_set_text(l, r.text.data() + p.start, int(p.len));
    // Links are underlined too, matching fontGet, which keys them as underline.
    if (r.style & (STYLE_UNDERLINE | STYLE_LINK)) {
      PangoAttrList* attrs = pango_attr_list_new();
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      pango_layout_set_attributes(l, attrs);
      pango_attr_list_unref(attrs);
    }
    p.layout = l;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    p.width = logical.width;
    p.height = logical.height;
    p.ascent = pango_layout_get_baseline(l) / PANGO_SCALE;
    p.shift = 0;
    // For an ascent of 13 pixels, superscript rises 6 and subscript drops 3.
    if (r.style & STYLE_SUPER) p.shift = -(p.ascent * 6 / 13);
    if (r.style & STYLE_SUB) p.shift = p.ascent * 3 / 13;
    // A piece starting with a CJK character is moved down by a fifth of its ascent, and its ascent
    // and height are enlarged; this replaces any super or subscript shift.
    if (p.len > 0 && text::encoding_is_cjk(g_utf8_get_char(r.text.data() + p.start))) {
      p.shift = p.ascent / 5;
      p.ascent = p.ascent * 6 / 5;
      p.height = p.height * 13 / 10;
    }
  }

  // Bytes of a measured piece's text that fit in `width` pixels.
  size_t fitting(const Piece& p, int width) {
    int index = 0, trailing = 0;
    if (width <= 0) return 0;
    // Outside the text the piece fits whole or not at all; inside it the index is the byte where
    // the character under the x position starts, so that character is left out.
    if (!pango_layout_xy_to_index(p.layout, width * PANGO_SCALE, 0, &index, &trailing))
      return p.width <= width ? p.len : 0;
    return size_t(index);
  }

  std::vector<Line> lay(const MarkupRect& rect, bool wrap) {
    std::deque<Piece> pending;
    for (size_t i = 0; i < runs_.size(); ++i) {
      const std::string& t = runs_[i].text;
      // Empty runs are skipped except the first, so empty text still yields one line.
      if (t.empty() && i != 0) continue;
      size_t start = 0;
      for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1)
        pending.push_back(Piece{i, start, nl - start, true});
      pending.push_back(Piece{i, start, t.size() - start, false});
    }
    std::vector<Line> lines(1);
    int x = rect.x;
    auto finishLine = [&] {
      lines.emplace_back();
      x = rect.x;
    };
    while (!pending.empty()) {
      Piece p = pending.front();
      pending.pop_front();
      measure(p);
      int remaining = rect.x + rect.width - x;
      if (!wrap || p.width <= remaining) {
        add(lines.back(), p);
        x += p.width;
        if (p.endsLine) finishLine();
        continue;
      }
      std::string_view s(runs_[p.run].text.data() + p.start, p.len);
      size_t n = fitting(p, remaining);
      size_t m = n;
      while (m < s.size() && s[m] == ' ') ++m;
      size_t cut = std::string_view::npos;
      // When the fitting part ends inside blanks the cut goes after them: "ab  cd" with 2 bytes
      // fitting cuts at 4.
      if (m > n && n > 0) {
        cut = m;  // the blanks after the fitting part stay on this line
      } else if (n > 0) {
        // "one-two three" with 9 bytes fitting cuts after the blank at 7; a hyphen stays on its
        // line.
        size_t b = s.substr(0, n).find_last_of(" -");
        if (b != std::string_view::npos) cut = b + 1;
      }
      if (cut == std::string_view::npos && !lines.back().pieces.empty()) {
        // Back to the last blank or hyphen of the line, else this piece
        // starts the next line.
        breakEarlier(lines.back(), pending);
        // p goes back after the pieces breakEarlier moved, keeping the text in order; when nothing
        // moved, p alone starts the next line.
        pending.insert(pending.begin() + countPendingFront_, p);
        finishLine();
        continue;
      }
      if (cut == std::string_view::npos) {
        // Nothing fits on an empty line: at least one character.
        cut = n > 0 ? n : size_t(g_utf8_next_char(s.data()) - s.data());
      }
      Piece head{p.run, p.start, std::min(cut, s.size()), false};
      measure(head);
      add(lines.back(), head);
      size_t restStart = std::min(cut, s.size());
      while (restStart < s.size() && s[restStart] == ' ') ++restStart;
      // An empty rest is still queued when it carries a line end, so the line feed is kept.
      if (restStart < s.size() || p.endsLine)
        pending.push_front(Piece{p.run, p.start + restStart, s.size() - restStart, p.endsLine});
      finishLine();
    }
    // A trailing empty line is dropped unless it is the only one.
    if (lines.size() > 1 && lines.back().pieces.empty()) lines.pop_back();
    return lines;
  }

  void draw(const std::vector<Line>& lines, const MarkupRect& rect) {
    cairo_t* cr = dev_.cr;
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    int top = rect.y;
    for (const Line& line : lines) {
      // Lines below the rectangle and pieces beyond its right edge are not drawn; the clip cuts
      // anything partly outside.
      if (top >= rect.y + rect.height) break;
      int x = rect.x;
      for (const Piece& p : line.pieces) {
        if (x >= rect.x + rect.width) break;
        const Run& r = runs_[p.run];
        // In 0x00BBGGRR, 0xFF0000 is blue for links.
        set_source_colorref(cr, (r.style & STYLE_LINK)          ? 0xFF0000u
                                : (r.style & STYLE_NOTE_NUMBER) ? kNoteNumberColor
                                                                : dev_.text_color);
        // Each piece's top is placed so that all baselines meet at the line's ascent, then moved
        // by its shift.
        cairo_move_to(cr, x, top + line.ascent + p.shift - p.ascent);
        pango_cairo_show_layout(cr, p.layout);
        x += p.width;
      }
      top += line.height;
    }
    cairo_restore(cr);
  }

 private:
  static void add(Line& line, const Piece& p) {
    line.pieces.push_back(p);
    line.height = std::max(line.height, p.height);
    line.ascent = std::max(line.ascent, p.ascent);
  }
  // Breaks the line after the last blank or hyphen of its pieces; what
  // follows goes back to the front of the pending pieces (their number in
  // countPendingFront_). Nothing moves when the line holds none.
  void breakEarlier(Line& line, std::deque<Piece>& pending) {
    countPendingFront_ = 0;
    // Pieces are scanned from the last one; the first with a blank or hyphen is cut after it.
    for (size_t k = line.pieces.size(); k-- > 0;) {
      Piece q = line.pieces[k];
      std::string_view s(runs_[q.run].text.data() + q.start, q.len);
      size_t b = s.find_last_of(" -");
      if (b == std::string_view::npos) continue;
      std::vector<Piece> moved;
      if (b + 1 < s.size()) moved.push_back(Piece{q.run, q.start + b + 1, s.size() - b - 1, q.endsLine});
      for (size_t j = k + 1; j < line.pieces.size(); ++j) moved.push_back(line.pieces[j]);
      pending.insert(pending.begin(), moved.begin(), moved.end());
      countPendingFront_ = moved.size();
      line.pieces.resize(k);
      // The line's metrics are rebuilt from the remaining pieces before the re-measured head is
      // added.
      line.height = line.ascent = 0;
      for (const Piece& r : line.pieces) {
        line.height = std::max(line.height, r.height);
        line.ascent = std::max(line.ascent, r.ascent);
      }
      Piece head{q.run, q.start, b + 1, false};
      measure(head);
      add(line, head);
      return;
    }
  }

  MarkupDevice& dev_;
  std::vector<Run>& runs_;
  PangoContext* context_ = nullptr;
  std::vector<PangoLayout*> owned_;
  size_t countPendingFront_ = 0;
};

// The pixels of an image as a cairo image surface (premultiplied ARGB).
cairo_surface_t* surface_from_pixbuf(GdkPixbuf* pix) {
  int w = gdk_pixbuf_get_width(pix), h = gdk_pixbuf_get_height(pix);
  int channels = gdk_pixbuf_get_n_channels(pix), stride = gdk_pixbuf_get_rowstride(pix);
  const guchar* src = gdk_pixbuf_read_pixels(pix);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(out);
  unsigned char* dst = cairo_image_surface_get_data(out);
  int dstStride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    const guchar* s = src + y * stride;
    auto* d = reinterpret_cast<uint32_t*>(dst + y * dstStride);
    for (int x = 0; x < w; ++x, s += channels) {
      // A pixbuf without alpha is opaque; colours are premultiplied, so red 200 at alpha 128
      // becomes 100.
      unsigned a = channels == 4 ? s[3] : 255;
      unsigned r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Needed after writing the data directly; the caller destroys the surface.
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace

void set_source_colorref(cairo_t* cr, uint32_t c) {
  // The low byte is red: 0x00BBGGRR.
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

std::string markup_face_name(int face) {
  if (face >= 0) {
    if (const text::encoding_font* f = text::encoding_font_get(face); f && !f->name.empty()) return f->name;
  }
  // An empty default face leads fontGet to fall back to "Sans".
  return text::encoding_default_face();
}

void markup_font_cache_free() {
  for (auto& [key, d] : fontCache()) pango_font_description_free(d);
  fontCache().clear();
}

size_t markup_font_cache_size() { return fontCache().size(); }

int markup_draw_text(MarkupDevice& dev, std::string_view text, const MarkupRect& rect, unsigned flags, int zoom) {
  std::string buffer;
  std::vector<Run> runs;
  if (flags & MARKUP_PLAIN) {
    // Plain UTF-8 is cut at the first invalid byte.
    if (flags & MARKUP_UTF8) {
      const gchar* end = nullptr;
      g_utf8_validate(text.data(), gssize(text.size()), &end);
      buffer.assign(text.data(), size_t(end - text.data()));
    } else {
      // Other plain text is read as UTF-16 units in native byte order; an odd last byte is
      // dropped, CRs are removed, and a failed conversion leaves the text empty.
      std::u16string units(text.size() / 2, u'\0');
      std::memcpy(units.data(), text.data(), units.size() * 2);
      units.erase(std::remove(units.begin(), units.end(), u'\r'), units.end());
      if (gchar* u = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units.data()), glong(units.size()), nullptr,
                                     nullptr, nullptr)) {
        buffer = u;
        g_free(u);
      }
    }
    runs.push_back(Run{-1, 0, zoom, std::move(buffer)});
  } else {
    if (flags & MARKUP_UTF8) {
      const gchar* end = nullptr;
      g_utf8_validate(text.data(), gssize(text.size()), &end);
      buffer.assign(text.data(), size_t(end - text.data()));
    } else {
      // Markup that is not UTF-8 is passed through the encoding pairs and then decoded in the
      // legacy form.
      buffer = text::encoding_apply_pairs(text);
    }
    runs = cutRuns(decode(buffer, flags & MARKUP_UTF8), zoom);
  }
  if (dev.cr && !(flags & (MARKUP_NO_BACKGROUND | MARKUP_MEASURE))) {
    set_source_colorref(dev.cr, dev.background);
    cairo_rectangle(dev.cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(dev.cr);
  }
  Layouter layouter(dev, runs);
  std::vector<Line> lines = layouter.lay(rect, flags & MARKUP_WRAP);
  int total = 0;
  for (const Line& l : lines) total += l.height;
  if (dev.cr && !(flags & MARKUP_MEASURE)) layouter.draw(lines, rect);
  // The result is the summed line heights plus 3 pixels, in measuring mode as well.
  return total + 3;
}

bool picture_paint(cairo_t* cr, MarkupRect& rect, const std::string& path) {
  if (rect.height <= 0) return false;
  // Scaled to the rectangle's height with the aspect ratio kept; a non-positive height or a failed
  // load returns false and leaves the rectangle unchanged.
  GdkPixbuf* pix = gdk_pixbuf_new_from_file_at_scale(path.c_str(), -1, rect.height, TRUE, nullptr);
  if (!pix) return false;
  int w = gdk_pixbuf_get_width(pix);
  cairo_surface_t* image = surface_from_pixbuf(pix);
  g_object_unref(pix);
  cairo_save(cr);
  cairo_set_source_surface(cr, image, rect.x, rect.y);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
  // The rectangle moves right past the image plus a one-pixel gap, so text drawn next follows it.
  rect.x += w + 1;
  rect.width -= w + 1;
  return true;
}

}  // namespace lexmere::dbwin
