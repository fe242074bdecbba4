/*
 * Builds an enhanced metafile in memory for tree drawings. The constructor queues two settings
 * records, transparent background and top-left text alignment, and each drawing call appends its
 * records to records_. finish then builds the header from the record count and picture size,
 * appends the end record and returns the whole file, so it must come after all drawing. Shapes
 * create their pen and brush under fixed handles, and text creates its font, then deselects and
 * deletes them. So at most one object of each kind exists at a time.
 */
#include "compar/emf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glib.h>

namespace lexmere::compar {

namespace {

// EMF record type numbers of the records written here.
enum : uint32_t {
  kEmrHeader = 1,
  kEmrPolygon = 3,
  kEmrPolyline = 4,
  kEmrEof = 14,
  kEmrSetBkMode = 18,
  kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24,
  kEmrSelectObject = 37,
  kEmrCreatePen = 38,
  kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40,
  kEmrEllipse = 42,
  kEmrRectangle = 43,
  kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutW = 84,
};

// Object handles: one pen, one brush and one font live at a time.
constexpr uint32_t kPenHandle = 1, kBrushHandle = 2, kFontHandle = 3, kHandleCount = 4;
// Stock object indices carry the high bit; selecting them releases the created pen, brush or font.
constexpr uint32_t kStockNullBrush = 0x80000005, kStockNullPen = 0x80000008, kStockDefaultFont = 0x8000000E;
constexpr uint32_t kPenSolid = 0, kPenDash = 1, kBrushSolid = 0;
constexpr uint32_t kTransparent = 1, kAlignTopLeft = 0, kCompatibleMode = 1;

// All integers are written little-endian.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
// Rounds to the nearest integer and stores it in two's complement; for example −3.6 becomes −4,
// written as 0xFFFFFFFC.
void puti(std::string& out, double v) { put32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v)))); }
void putf(std::string& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put32(out, bits);
}
// Overwrites four bytes already written; at + 3 must lie inside out.
void set32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Gives the COLORREF layout 0x00BBGGRR from components in 0..1, clamped. Example: r = 1, g = 0.5,
// b = 0 gives 255 | 128 << 8 = 0x000080FF.
uint32_t colour_ref(GraphColour c) {
  auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

void put_rect(std::string& out, double l, double t, double r, double b) {
  puti(out, l);
  puti(out, t);
  puti(out, r);
  puti(out, b);
}

// Invalid UTF-8 yields an empty string; text then draws nothing.
std::u16string to_utf16(std::string_view utf8) {
  glong written = 0;
  gunichar2* units = g_utf8_to_utf16(utf8.data(), static_cast<glong>(utf8.size()), nullptr, &written, nullptr);
  if (!units) return {};
  std::u16string s(reinterpret_cast<char16_t*>(units), static_cast<size_t>(written));
  g_free(units);
  return s;
}

// The padding counts the whole of out. Each record and field before the string ends on a 4-byte
// boundary, so this pads the string itself.
void put_utf16_padded(std::string& out, const std::u16string& s) {
  for (char16_t c : s) put16(out, static_cast<uint16_t>(c));
  while (out.size() % 4) out += '\0';
}

}  // namespace

EmfWriter::EmfWriter(double mm_per_pixel_x, double mm_per_pixel_y) : mm_x_(mm_per_pixel_x), mm_y_(mm_per_pixel_y) {
  std::string body;
  put32(body, kTransparent);
  add(kEmrSetBkMode, body);
  body.clear();
  put32(body, kAlignTopLeft);
  add(kEmrSetTextAlign, body);
}

// The size counts the 8-byte type and size words. Every body here is built from 4-byte fields or
// padded strings, which keeps each record a multiple of 4.
void EmfWriter::add(uint32_t type, const std::string& body) {
  std::string record;
  put32(record, type);
  put32(record, static_cast<uint32_t>(8 + body.size()));
  record += body;
  records_.push_back(std::move(record));
}

// Writes the bounding rectangle, the count and the rounded points. pts must not be empty, which
// polyline and fillPolygon check first.
std::string EmfWriter::points(const std::vector<GraphPoint>& pts) {
  double l = pts[0].x, t = pts[0].y, r = l, b = t;
  for (const auto& p : pts) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    t = std::min(t, p.y);
    b = std::max(b, p.y);
  }
  std::string body;
  put_rect(body, l, t, r, b);
  put32(body, static_cast<uint32_t>(pts.size()));
  for (const auto& p : pts) {
    puti(body, p.x);
    puti(body, p.y);
  }
  return body;
}

void EmfWriter::drawShape(uint32_t type, const std::string& body, const GraphColour* pen, bool dashed,
                          const GraphColour* brush) {
  std::string b;
  auto select = [&](uint32_t handle) {
    b.clear();
    put32(b, handle);
    add(kEmrSelectObject, b);
  };
  // Pen fields: handle, style, width 1, an unused second width, colour.
  if (pen) {
    b.clear();
    put32(b, kPenHandle);
    put32(b, dashed ? kPenDash : kPenSolid);
    put32(b, 1);
    put32(b, 0);
    put32(b, colour_ref(*pen));
    add(kEmrCreatePen, b);
    select(kPenHandle);
  } else {
    select(kStockNullPen);
  }
  // Brush fields: handle, style, colour, hatch.
  if (brush) {
    b.clear();
    put32(b, kBrushHandle);
    put32(b, kBrushSolid);
    put32(b, colour_ref(*brush));
    put32(b, 0);
    add(kEmrCreateBrushIndirect, b);
    select(kBrushHandle);
  } else {
    select(kStockNullBrush);
  }
  add(type, body);
  // Stock objects are selected first, so neither created object is still selected when it is
  // deleted.
  select(kStockNullPen);
  select(kStockNullBrush);
  // A zero stands for an absent pen or brush and is skipped; the real handles are never 0.
  for (uint32_t handle : {pen ? kPenHandle : 0u, brush ? kBrushHandle : 0u}) {
    if (!handle) continue;
    b.clear();
    put32(b, handle);
    add(kEmrDeleteObject, b);
  }
}

void EmfWriter::fillRect(double x, double y, double w, double h, GraphColour fill) {
  std::string body;
  put_rect(body, x, y, x + w, y + h);
  // With no pen, the filled rectangle has no outline.
  drawShape(kEmrRectangle, body, nullptr, false, &fill);
}

void EmfWriter::box(double x, double y, double w, double h, GraphColour fill) {
  std::string body;
  put_rect(body, x, y, x + w, y + h);
  GraphColour black{0, 0, 0};
  // The box always has a black solid outline.
  drawShape(kEmrRectangle, body, &black, false, &fill);
}

void EmfWriter::polyline(const std::vector<GraphPoint>& pts, GraphColour colour, bool dashed) {
  // Fewer than two points draws nothing.
  if (pts.size() < 2) return;
  drawShape(kEmrPolyline, points(pts), &colour, dashed, nullptr);
}

void EmfWriter::fillPolygon(const std::vector<GraphPoint>& pts, GraphColour colour) {
  if (pts.size() < 3) return;
  // Pen and brush share the colour, so the outline does not show as a separate edge.
  drawShape(kEmrPolygon, points(pts), &colour, false, &colour);
}

void EmfWriter::disc(double cx, double cy, double radius, GraphColour colour) {
  std::string body;
  put_rect(body, cx - radius, cy - radius, cx + radius, cy + radius);
  // The ellipse is the circle inscribed in the square around the centre.
  drawShape(kEmrEllipse, body, &colour, false, &colour);
}

void EmfWriter::text(std::string_view utf8, double x, double y, const GraphFont& font, GraphColour colour) {
  std::u16string units = to_utf16(utf8);
  if (units.empty()) return;
  std::string b;
  put32(b, colour_ref(colour));
  add(kEmrSetTextColor, b);

  b.clear();
  put32(b, kFontHandle);
  puti(b, -font.size);  // negative: the character height
  for (int i = 0; i < 3; ++i) put32(b, 0);  // width, escapement, orientation
  put32(b, 400);                            // normal weight
  b += std::string("\0\0\0\1\0\0\0\0", 8);  // italic ... pitch; charset 1: default
  std::u16string face = to_utf16(graph_font_family(font.face));
  // The face name fills the 32 UTF-16 units of the font record; longer names are cut to 31 units
  // so the last unit stays a terminator.
  face.resize(32, u'\0');
  face[31] = u'\0';
  for (char16_t c : face) put16(b, static_cast<uint16_t>(c));
  add(kEmrExtCreateFontIndirectW, b);
  b.clear();
  put32(b, kFontHandle);
  add(kEmrSelectObject, b);

  // Advances from the widths of growing prefixes, in UTF-16 units.
  std::vector<int32_t> dx;
  int previous = 0;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  // Example: "ab" with prefix widths 7 and 15 gives advances {7, 8}. A character outside the BMP
  // takes two UTF-16 units, so a 0 advance is added for its second unit.
  while (p < end) {
    const char* next = g_utf8_find_next_char(p, end);
    if (!next) next = end;
    int width = graph_measure_utf8(std::string_view(utf8.data(), static_cast<size_t>(next - utf8.data())), font).width;
    gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(next - p));
    dx.push_back(width - previous);
    if (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && c > 0xFFFF) dx.push_back(0);
    previous = width;
    p = next;
  }
  // The advance list must have exactly one entry per UTF-16 unit, so it is padded with zeros or
  // cut.
  dx.resize(units.size(), 0);
  GraphTextSize size = graph_measure_utf8(utf8, font);

  std::string body;
  put_rect(body, x, y, x + size.width, y + size.height);
  put32(body, kCompatibleMode);
  putf(body, 0);
  putf(body, 0);
  puti(body, x);
  puti(body, y);
  put32(body, static_cast<uint32_t>(units.size()));
  // 76 is the 8 bytes of the record header plus 68 bytes of fields before the string.
  const uint32_t string_offset = 76;
  // Example: 3 units are 6 bytes, padded to 8, so the advances start at 84.
  const uint32_t padded = static_cast<uint32_t>((units.size() * 2 + 3) / 4 * 4);
  put32(body, string_offset);
  put32(body, 0);  // options
  put_rect(body, 0, 0, -1, -1);
  put32(body, string_offset + padded);
  put_utf16_padded(body, units);
  for (int32_t d : dx) put32(body, static_cast<uint32_t>(d));
  add(kEmrExtTextOutW, body);

  b.clear();
  // Reselecting the stock font frees the created font, so it can be deleted.
  put32(b, kStockDefaultFont);
  add(kEmrSelectObject, b);
  b.clear();
  put32(b, kFontHandle);
  add(kEmrDeleteObject, b);
}

std::string EmfWriter::finish(double width, double height, const std::string& description) {
  // The description's length includes its terminator.
  std::u16string text = to_utf16(description);
  text += u'\0';
  std::string header;
  put32(header, kEmrHeader);
  put32(header, 0);  // size, set below
  // The bounds are inclusive, so a picture 100 pixels wide spans 0..99.
  put_rect(header, 0, 0, std::max(0.0, width - 1), std::max(0.0, height - 1));
  // Frame in 0.01 mm: pixels times millimetres per pixel times 100.
  put_rect(header, 0, 0, width * mm_x_ * 100, height * mm_y_ * 100);
  put32(header, 0x464D4520);
  put32(header, 0x00010000);
  put32(header, 0);  // file size, set below
  // The count adds 2, one for the header and one for the end record.
  put32(header, static_cast<uint32_t>(records_.size() + 2));
  // 4 handles: pen, brush, font and the reserved handle 0.
  put16(header, kHandleCount);
  put16(header, 0);
  put32(header, static_cast<uint32_t>(text.size()));
  put32(header, 108);
  put32(header, 0);
  // The reference device: the picture's own size.
  double device_w = std::max(1.0, width), device_h = std::max(1.0, height);
  puti(header, device_w);
  puti(header, device_h);
  puti(header, std::max(1.0, device_w * mm_x_));
  puti(header, std::max(1.0, device_h * mm_y_));
  put32(header, 0);
  put32(header, 0);
  put32(header, 0);
  // Micrometres: millimetres times 1000.
  puti(header, device_w * mm_x_ * 1000);
  puti(header, device_h * mm_y_ * 1000);
  put_utf16_padded(header, text);
  // The record size is known only after the description has been padded.
  set32(header, 4, static_cast<uint32_t>(header.size()));

  std::string eof;
  put32(eof, kEmrEof);
  // End record fields: size 20, no palette entries, palette offset 16, and the trailing size 20.
  put32(eof, 20);
  put32(eof, 0);
  put32(eof, 16);
  put32(eof, 20);

  std::string file = header;
  for (const auto& r : records_) file += r;
  file += eof;
  // The file size at offset 48 is patched once all records have been joined.
  set32(file, 48, static_cast<uint32_t>(file.size()));
  return file;
}

}  // namespace lexmere::compar
