// Drawing of marked-up text and pictures on image surfaces, with the fonts
// pinned by a private fontconfig file (DejaVu and a CJK face from Debian).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "dbwin/markup_draw.h"
#include "dbwin_test_env.h"
#include "text/encoding_registry.h"

namespace lexmere::dbwin::test {
namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu";
const char* kDroid = "/usr/share/fonts/truetype/droid";

// The private font configuration, in force before pango starts.
struct PinnedFonts {
  PinnedFonts() {
    if (!std::filesystem::exists(kDejaVu)) return;
    char tmpl[] = "/tmp/lexmere-fonts-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir = tmpl;
    std::ofstream conf(dir + "/fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "<dir>" << kDejaVu << "</dir>\n<dir>" << kDroid << "</dir>\n<cachedir>" << dir << "/cache</cachedir>\n"
         << "</fontconfig>\n";
    conf.close();
    ::setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
  }
  ~PinnedFonts() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string dir;
};
const PinnedFonts pinned;

// A white image with black text.
struct Canvas {
  Canvas(int w, int h) : w(w), h(h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    dev.cr = cr;
    dev.text_color = 0;
    dev.background = 0xFFFFFF;
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  uint32_t pixel(int x, int y) {
    cairo_surface_flush(surface);
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                            y * cairo_image_surface_get_stride(surface));
    return row[x] & 0xFFFFFF;
  }
  // Bounding box of the non-white pixels in columns [x0, x1).
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
  };
  Box ink(int x0 = 0, int x1 = -1) {
    Box b;
    if (x1 < 0) x1 = w;
    for (int y = 0; y < h; ++y)
      for (int x = x0; x < x1; ++x)
        if (pixel(x, y) != 0xFFFFFF) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  int darkPixels() {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((pixel(x, y) & 0xFF) < 0x80) ++n;
    return n;
  }
  int w, h;
  cairo_surface_t* surface;
  cairo_t* cr;
  MarkupDevice dev;
};

class MarkupDrawTest : public DbwinTest {
 protected:
  void SetUp() override {
    DbwinTest::SetUp();
    if (pinned.dir.empty()) GTEST_SKIP() << "fonts-dejavu is not installed";
    text::encoding_load_fonts(24, 20, "DejaVu Sans", {});
    markup_font_cache_free();
  }
  // Pango's own line height of DejaVu Sans at a pixel size.
  static int pangoLineHeight(double pixels, const char* text = "Oj") {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* ctx = pango_font_map_create_context(map);
    PangoLayout* l = pango_layout_new(ctx);
    PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
    pango_layout_set_font_description(l, d);
    pango_layout_set_text(l, text, -1);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    pango_font_description_free(d);
    g_object_unref(l);
    g_object_unref(ctx);
    return logical.height;
  }
};

TEST_F(MarkupDrawTest, OjMeasuresOneLineOfTheFaceAtTheFormulasSizePlusThree) {
  Canvas c(100, 100);
  // 24 half-points x zoom 10 x 96 dpi / 1440 = 16 pixels.
  EXPECT_EQ(markup_draw_text(c.dev, "Oj", MarkupRect{0, 0, 1000, 1000}, MARKUP_MEASURE, 10), pangoLineHeight(16) + 3);
  EXPECT_EQ(markup_draw_text(c.dev, "Oj", MarkupRect{0, 0, 1000, 1000}, MARKUP_MEASURE, 20), pangoLineHeight(32) + 3);
  EXPECT_EQ(c.ink().right, -1);  // measuring draws nothing
}

TEST_F(MarkupDrawTest, StyleCodesSwitchRunsOnOneLine) {
  Canvas plain(200, 40), bold(200, 40);
  int h1 = markup_draw_text(plain.dev, "abc", MarkupRect{0, 0, 200, 40}, 0, 10);
  int h2 = markup_draw_text(bold.dev, "a\\Bb\\bc", MarkupRect{0, 0, 200, 40}, 0, 10);
  EXPECT_EQ(h1, h2);  // one line each
  EXPECT_GT(bold.darkPixels(), plain.darkPixels());
  EXPECT_GE(bold.ink().width(), plain.ink().width());
  // A backslash before any other character is drawn with it.
  Canvas escaped(200, 40), text(200, 40);
  markup_draw_text(escaped.dev, "\\q", MarkupRect{0, 0, 200, 40}, 0, 10);
  markup_draw_text(text.dev, "\\q", MarkupRect{0, 0, 200, 40}, MARKUP_PLAIN | MARKUP_UTF8, 10);
  EXPECT_EQ(escaped.ink().width(), text.ink().width());
}

TEST_F(MarkupDrawTest, SmallCapitalsDrawLowerCaseAtThreeQuarters) {
  Canvas c(200, 60);
  markup_draw_text(c.dev, "\\KAb", MarkupRect{0, 0, 200, 60}, 0, 20);
  Canvas::Box all = c.ink();
  // Split the two glyphs at the first empty column after A.
  int gap = all.left;
  while (gap < all.right && c.ink(gap, gap + 1).right >= 0) ++gap;
  Canvas::Box a = c.ink(0, gap), b = c.ink(gap, c.w);
  EXPECT_NEAR(b.height(), a.height() * 3 / 4, 1);
  EXPECT_EQ(a.bottom, b.bottom);  // one baseline
}

TEST_F(MarkupDrawTest, ALinkDrawsOnlyItsWordBlueAndUnderlined) {
  Canvas link(300, 40), word(300, 40);
  markup_draw_text(link.dev, "\\X<target.dbf 12>word\\x", MarkupRect{0, 0, 300, 40}, 0, 10);
  markup_draw_text(word.dev, "word", MarkupRect{0, 0, 300, 40}, 0, 10);
  EXPECT_EQ(link.ink().left, word.ink().left);
  EXPECT_NEAR(link.ink().width(), word.ink().width(), 1);
  EXPECT_GT(link.ink().bottom, word.ink().bottom);  // the underline
  bool blue = false;
  for (int x = 0; x < 300 && !blue; ++x)
    for (int y = 0; y < 40 && !blue; ++y) blue = link.pixel(x, y) == 0x0000FF;
  EXPECT_TRUE(blue);
  // A head without ">" ends at the text's end: nothing is drawn.
  Canvas open(300, 40);
  markup_draw_text(open.dev, "\\X<no end", MarkupRect{0, 0, 300, 40}, 0, 10);
  EXPECT_EQ(open.ink().right, -1);
}

// A footnote number and a note are drawn as the editor shows them: the
// number small, raised and green, its codes not drawn; the note's head as
// such a number and a blank before its text.
TEST_F(MarkupDrawTest, FootnoteNumbersAndNotesDrawTheirNumberRaisedAndGreen) {
  struct Case {
    const char* text;
    const char* drawnAs;  // the same ink, in the text's colour
  } cases[] = {
      {"water.\x1E" "12\x1F", "water.\\H12\\h"},
      {"water.\x1E" "1 x\x1F after", "water.\\H1\\h after"},
      {"water.\r\n\\N1\\n The note.", "water.\r\n\\H1\\h The note."},
      {"\\N2 anything\\n\r\nnote", "\\H2\\h note"},
  };
  for (const Case& k : cases) {
    Canvas drawn(300, 80), expected(300, 80);
    markup_draw_text(drawn.dev, k.text, MarkupRect{0, 0, 300, 80}, 0, 10);
    markup_draw_text(expected.dev, k.drawnAs, MarkupRect{0, 0, 300, 80}, 0, 10);
    int green = 0, differ = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 300; ++x) {
        const uint32_t p = drawn.pixel(x, y), q = expected.pixel(x, y);
        if ((p & 0xFF00) == 0xFF00 && (p >> 16) < 0x80 && (p & 0xFF) < 0x80) ++green;
        if ((p == 0xFFFFFF) != (q == 0xFFFFFF)) ++differ;
      }
    EXPECT_GT(green, 0) << k.text;
    EXPECT_EQ(differ, 0) << k.text;
  }
  // Not a note: "\N" inside a line, and 0x1E without a digit and 0x1F.
  Canvas inside(300, 40), plain(300, 40);
  markup_draw_text(inside.dev, "a \\N1\\n b", MarkupRect{0, 0, 300, 40}, 0, 10);
  markup_draw_text(plain.dev, "a \\N1\\n b", MarkupRect{0, 0, 300, 40}, MARKUP_PLAIN | MARKUP_UTF8, 10);
  EXPECT_EQ(inside.ink().width(), plain.ink().width());
}

TEST_F(MarkupDrawTest, WrappingBreaksAfterTheBlank) {
  Canvas c(300, 100);
  int one = pangoLineHeight(16);
  Canvas probe(300, 40);
  markup_draw_text(probe.dev, "onet", MarkupRect{0, 0, 300, 40}, 0, 10);
  int width = probe.ink().right + 2;  // room for "one" and a letter
  EXPECT_EQ(markup_draw_text(c.dev, "one two", MarkupRect{0, 0, width, 100}, MARKUP_WRAP, 10), 2 * one + 3);
  EXPECT_EQ(markup_draw_text(c.dev, "one two", MarkupRect{0, 0, width, 100}, MARKUP_MEASURE, 10), one + 3);
  // Character 21 breaks the line, except as the very first character.
  EXPECT_EQ(markup_draw_text(c.dev, "a\x15" "b", MarkupRect{0, 0, 300, 100}, MARKUP_MEASURE, 10), 2 * one + 3);
  EXPECT_EQ(markup_draw_text(c.dev, "\x15" "ab", MarkupRect{0, 0, 300, 100}, MARKUP_MEASURE, 10), one + 3);
}

TEST_F(MarkupDrawTest, InvalidUtf8EndsTheTextAndCjkRunsSitLower) {
  Canvas bad(200, 40), good(200, 40);
  markup_draw_text(bad.dev, "ab\xff" "cd", MarkupRect{0, 0, 200, 40}, MARKUP_UTF8, 10);
  markup_draw_text(good.dev, "ab", MarkupRect{0, 0, 200, 40}, MARKUP_UTF8, 10);
  EXPECT_EQ(bad.ink().width(), good.ink().width());
  // A CJK run counts 1.3 times its height.
  Canvas c(200, 100);
  int cjk = markup_draw_text(c.dev, "\xe4\xb8\xad", MarkupRect{0, 0, 200, 100}, MARKUP_UTF8 | MARKUP_MEASURE, 10);
  int latin = markup_draw_text(c.dev, "a", MarkupRect{0, 0, 200, 100}, MARKUP_UTF8 | MARKUP_MEASURE, 10);
  EXPECT_GT(cjk, latin);
}

TEST_F(MarkupDrawTest, FontsAreMadeOncePerKeyAndLinksShareTheUnderlinedFont) {
  Canvas c(200, 40);
  markup_draw_text(c.dev, "\\Ua\\u", MarkupRect{0, 0, 200, 40}, MARKUP_MEASURE, 10);
  size_t n = markup_font_cache_size();
  markup_draw_text(c.dev, "\\Ua\\u\\Xzb\\x", MarkupRect{0, 0, 200, 40}, MARKUP_MEASURE, 10);
  EXPECT_EQ(markup_font_cache_size(), n);
}

TEST_F(MarkupDrawTest, PicturesFollowEachOtherFromLeftToRight) {
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 20 + 10 * i, 40);
    gdk_pixbuf_fill(p, 0xFF000000u >> (8 * i));
    files.push_back(path("p" + std::to_string(i) + ".png"));
    ASSERT_TRUE(gdk_pixbuf_save(p, files.back().c_str(), "png", nullptr, nullptr));
    g_object_unref(p);
  }
  Canvas c(300, 40);
  MarkupRect r{5, 0, 290, 20};  // half the pictures' height: widths 10, 15, 20
  int expected[] = {5 + 10 + 1, 5 + 10 + 1 + 15 + 1, 5 + 10 + 1 + 15 + 1 + 20 + 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(picture_paint(c.cr, r, files[size_t(i)]));
    EXPECT_EQ(r.x, expected[i]);
  }
  EXPECT_EQ(c.pixel(6, 5), 0xFF0000u);  // the first picture is red
  EXPECT_EQ(c.pixel(5 + 11 + 1, 5), 0x00FF00u);
  // A file that does not load draws nothing and keeps the rectangle.
  MarkupRect before = r;
  EXPECT_FALSE(picture_paint(c.cr, r, path("missing.png")));
  EXPECT_EQ(r.x, before.x);
  EXPECT_EQ(r.width, before.width);
}

// pango-view, from pango's own tools, lays out the same plain runs in the
// same pinned face: its image (no margin) is the run's logical box, and its
// ink matches ours.
TEST_F(MarkupDrawTest, PangoViewAgreesOnPlainRunsSizes) {
  gchar* program = g_find_program_in_path("pango-view");
  if (!program) GTEST_SKIP() << "pango-view (pango1.0-tools) is not installed";
  struct Case {
    const char* text;
    int zoom;
    const char* style;  // a pango-view face, and our style code for it
    const char* code;
  } cases[] = {
      {"Oj word", 10, "", ""},
      {"\xd0\xa1\xd1\x8a\xd0\xb5\xd1\x88\xd1\x8c \xd0\xb5\xd1\x89\xd1\x91", 10, "", ""},  // Cyrillic
      {"Quality 42", 20, "", ""},
      {"bold run", 10, " Bold", "\\B"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    int pixels = 24 * k.zoom * 96 / 1440;
    std::string font = "DejaVu Sans" + std::string(k.style) + " " + std::to_string(pixels);
    std::string png = path("view.png");
    const gchar* argv[] = {program, "-q", "--pixels", "--margin=0", "--background=white", "--foreground=black",
                           "--font", font.c_str(), "-o", png.c_str(), "-t", k.text, nullptr};
    gint status = 1;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                             nullptr, &status, nullptr));
    ASSERT_EQ(status, 0);
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    int height = cairo_image_surface_get_height(image);
    Canvas theirs(400, 100), ours(400, 100);
    cairo_set_source_surface(theirs.cr, image, 0, 0);
    cairo_paint(theirs.cr);
    cairo_surface_destroy(image);

    std::string text = std::string(k.code) + k.text;
    unsigned flags = MARKUP_UTF8 | (*k.code ? 0u : unsigned(MARKUP_PLAIN));
    EXPECT_EQ(markup_draw_text(ours.dev, text, MarkupRect{0, 0, 400, 100}, flags | MARKUP_MEASURE, k.zoom), height + 3);
    markup_draw_text(ours.dev, text, MarkupRect{0, 0, 400, 100}, flags, k.zoom);
    Canvas::Box a = theirs.ink(), b = ours.ink();
    EXPECT_NEAR(b.width(), a.width(), 1);
    EXPECT_NEAR(b.height(), a.height(), 1);
  }
  g_free(program);
}

}  // namespace
}  // namespace lexmere::dbwin::test
