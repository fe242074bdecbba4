// Drawing of marked-up text and pictures on cairo.
//
// markup_draw_text cuts a marked-up text into runs of one face and one style,
// lays the runs out in lines (optionally wrapping at blanks and hyphens) and
// draws them with pango, which shapes and measures every run (complex scripts
// too). Every cell renderer of the database views, the record view's line
// measure and the picture captions use it.
//
// Style codes in the text: a backslash and one of "BCHIKLUX", upper case
// switching the style on, lower case off:
//   B 1 bold            C 2 small size         H 4 small, raised 6/13 ascent
//   I 8 italic          K 16 small capitals    L 32 small, lowered 3/13 ascent
//   U 64 underline      X 128 link: underlined and blue; its head ("<...>" or
//                       one kind letter) is not drawn
// A footnote number (0x1E digits 0x1F) is drawn as the editor draws it:
// its digits small, raised and green. A note ("\N<n> ... \n" at a line's
// start, then its text) is drawn as its number so, a blank and its text.
// Font sizes: base x zoom x dpi / 1440 pixels, base being twice FONTSIZEMAX
// (24 half-points) or, for C, H and L, twice FONTSIZEMIN (20); zoom 10 is
// 100 %. A run starting with a CJK character is shifted down by 0.2 of its
// ascent and counts 1.2 times its ascent and 1.3 times its height.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace lexmere::dbwin {

struct MarkupRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Flags of markup_draw_text.
enum MarkupFlags : unsigned {
  MARKUP_PLAIN = 1,          // no markup: one run in the default face
  MARKUP_NO_BACKGROUND = 2,  // the rectangle is not filled first
  MARKUP_WRAP = 4,           // lines wrap at the rectangle's width
  MARKUP_MEASURE = 8,        // nothing is drawn
  MARKUP_UTF8 = 16,          // the input is UTF-8, else 8-bit marked-up text
};

enum MarkupStyle : unsigned {
  STYLE_BOLD = 1,
  STYLE_SMALL = 2,
  STYLE_SUPER = 4,
  STYLE_ITALIC = 8,
  STYLE_SMALL_CAPS = 16,
  STYLE_SUB = 32,
  STYLE_UNDERLINE = 64,
  STYLE_LINK = 128,
  // A footnote number (0x1E digits 0x1F) or a note's number ("\N<n>..\n"
  // at a line's start): small, raised and green, as the editor shows it.
  STYLE_NOTE_NUMBER = 256,
};

// Where drawing goes: the cairo context and the colours of the "device
// context" (0x00BBGGRR) in force.
struct MarkupDevice {
  cairo_t* cr = nullptr;
  uint32_t text_color = 0;
  uint32_t background = 0xFFFFFF;
  // Pixels per inch of the device; 96 for the screen and image surfaces.
  int dpi = 96;
};

// Measures (MARKUP_MEASURE) or draws a text inside a rectangle; the height
// of all its lines plus 3. Plain text without MARKUP_UTF8 is UTF-16LE bytes.
int markup_draw_text(MarkupDevice& dev, std::string_view text, const MarkupRect& rect, unsigned flags, int zoom);

// Face name of a registry face index (-1: the default face).
std::string markup_face_name(int face);
// Drops the cached fonts (shutdown and font changes).
void markup_font_cache_free();
// Fonts made since the start or the last free (tests).
size_t markup_font_cache_size();

// Draws an image file scaled to the rectangle's height at (x, y); the
// rectangle then starts right of the image (x += width + 1, width shrinks by
// as much). A file that does not load draws nothing and leaves it as it is.
// False when nothing was drawn.
bool picture_paint(cairo_t* cr, MarkupRect& rect, const std::string& path);

// 0x00BBGGRR as cairo's source colour.
void set_source_colorref(cairo_t* cr, uint32_t color);

}  // namespace lexmere::dbwin
