// The RTF and the HTML the program writes show the same visible text in
// independent readers from Debian: unrtf (its HTML output) and LibreOffice
// converting to text. A test whose program is not installed is skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <glib.h>

#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

// `visible` is the text expected from the RTF in any reader, and `in_html` the text expected from
// the program's own HTML.
struct Sample {
  const char* lxm;
  const char* visible;  // UTF-8, white space collapsed
  // What the HTML shows, where it is not `visible`.
  const char* html_visible = nullptr;
  // Falls back to `visible` when the HTML shows the same text.
  const char* in_html() const { return html_visible ? html_visible : visible; }
};

// Links show their hidden part too in RTF: every reader prints hidden
// text. The HTML writes a link as an anchor, its target the address.
const Sample kSamples[] = {
    {"Caf\xB2 \x80\xA0\xE0 \\Bbold\\b \\X1Smith\\x note\x1E" "12\x1F a\\\\b {x} soft\\-hyphen",
     "Café Аар bold 1Smith note12 a\\b {x} softhyphen", "Café Аар bold Smith note12 a\\b {x} softhyphen"},
    {"ipa \x01\x80\x81\x7F\x80 cjk \x01\xB0\xA1\xB0\xA2 {U+2603}{U+D83D}{U+DE00} \x86\xA0 {U+03B1}{U+03B2} a\xCD" "b",
     "ipa ɑəА cjk 一丁 ☃😀 Жа αβ a\u2011b"},
    {"First paragraph.\n\nSecond with \\Iitalic\\i, \\Csmall\\c and \\Hsup\\h text.\n\ttabbed",
     "First paragraph. Second with italic, small and sup text. tabbed"},
    {"Table:\n\n\x14" "ab  \x14" "cd\n\x14" "\x80  \x14" "f\nafter", "Table: ab cd А f after"},
};

const std::pair<const char*, char32_t> kNamedEntities[] = {
    {"amp", '&'},        {"lt", '<'},          {"gt", '>'},          {"quot", '"'},       {"nbsp", 0xA0},
    {"shy", 0xAD},       {"eacute", 0xE9},     {"mdash", 0x2014},    {"ndash", 0x2013},   {"lsquo", 0x2018},
    {"rsquo", 0x2019},   {"ldquo", 0x201C},    {"rdquo", 0x201D},    {"bull", 0x2022},    {"alpha", 0x3B1},
    {"beta", 0x3B2},     {"iuml", 0xEF},       {"AElig", 0xC6},      {"oslash", 0xF8},
};

// The text an HTML page shows: tags removed, entities decoded (surrogate
// pairs joined), soft hyphens dropped, white space collapsed.
std::string visible_text(std::string_view html) {
  std::string text;
  // Everything before the body tag is dropped, so a head's title or style never counts; without a
  // body tag the whole text is used.
  for (const char* body : {"<body", "<BODY"})
    if (size_t at = html.find(body); at != std::string_view::npos) html.remove_prefix(at);
  std::u32string codes;
  for (size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      // Tags show nothing; those that break lines show as white space.
      const size_t gt = html.find('>', i);
      const size_t end = gt == std::string_view::npos ? html.size() : gt;
      // The tag is lowercased and a leading slash removed, so "<TD>" and "</td>" both match "td".
      std::string tag(html.substr(i + 1, end - i - 1));
      for (char& t : tag) t = g_ascii_tolower(t);
      if (tag.starts_with("/")) tag.erase(0, 1);
      // A tag with attributes matches by its name and a space, e.g. "table border=1" matches
      // "table"; "tbody" does not.
      for (const char* block : {"p", "br", "td", "tr", "table", "div"})
        if (tag == block || tag.starts_with(std::string(block) + " ")) codes += U' ';
      // A '<' with no '>' swallows the rest of the text.
      i = end < html.size() ? end + 1 : end;
      continue;
    }
    if (c == '&') {
      const size_t semi = html.find(';', i);
      // An entity needs its ';' within 12 bytes. Numbers are decimal only, names come from
      // `kNamedEntities`, and an unknown or zero value leaves the '&' to be decoded as an ordinary
      // character.
      if (semi != std::string_view::npos && semi - i < 12) {
        const std::string name(html.substr(i + 1, semi - i - 1));
        char32_t v = 0;
        if (!name.empty() && name[0] == '#') v = static_cast<char32_t>(std::strtoul(name.c_str() + 1, nullptr, 10));
        for (const auto& [n, code] : kNamedEntities)
          if (name == n) v = code;
        if (v) {
          codes += v;
          i = semi + 1;
          continue;
        }
      }
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(html.data()) + i;
    // Invalid UTF-8 shows as '?' and advances one byte, so the loop always moves forward.
    const auto d = utf8_decode(p, reinterpret_cast<const unsigned char*>(html.data()) + html.size());
    codes += d ? d->code : U'?';
    i += d ? static_cast<size_t>(d->length) : 1;
  }
  // `blank` starts true, so leading white space is dropped and each run of it becomes one space.
  bool blank = true;
  for (size_t k = 0; k < codes.size(); ++k) {
    char32_t c = codes[k];
    // Joins a surrogate pair written as two entities: D83D followed by DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. A lone surrogate is kept as it is.
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < codes.size() && codes[k + 1] >= 0xDC00 && codes[k + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (codes[++k] - 0xDC00);
    if (c == 0xAD || c == 0xFEFF) continue;
    // LibreOffice keeps runs of blanks as the narrow spaces U+2000-U+200A.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A)) {
      if (!blank) text += ' ';
      blank = true;
      continue;
    }
    append_utf8(text, c);
    blank = false;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The pointer is only tested for null after being freed, never read.
bool installed(const char* program) {
  gchar* path = g_find_program_in_path(program);
  g_free(path);
  return path != nullptr;
}

// Runs a program (an argument vector, no shell); its standard output.
std::string run(std::vector<std::string> argv) {
  // The argument pointers point into `argv`'s own strings, which live until `run` returns. Only a
  // failure to start the program fails the expectation: its exit status and standard error are
  // ignored.
  std::vector<gchar*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  EXPECT_TRUE(g_spawn_sync(nullptr, args.data(), nullptr,
                           static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                           &out, nullptr, &status, nullptr))
      << argv[0];
  // No output gives an empty string, which then fails the comparison.
  std::string result = out ? out : "";
  g_free(out);
  return result;
}

// A missing file reads as an empty string, so the test fails on the comparison rather than on the
// read.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class IndependentReadersTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});
    load_standard_fonts();
  }
  // sample<i>-rtf.rtf and sample<i>-html.html in the temporary folder.
  void write_samples() {
    // Each sample's RTF, and the HTML the program reads from that same RTF, are written so that
    // outside readers see both.
    for (size_t i = 0; i < std::size(kSamples); ++i) {
      const std::string rtf = lxm_to_rtf(kSamples[i].lxm, kRtfHeader);
      write(name(i, "rtf"), rtf);
      write(name(i, "html"), *rtf_read("html", rtf, kReadHtmlDocument));
    }
  }
  // For example name(2, "rtf") is "sample2-rtf.rtf". LibreOffice replaces the extension with
  // ".txt", so the RTF and HTML results of one sample get different names.
  static std::string name(size_t i, const std::string& kind) {
    return "sample" + std::to_string(i) + "-" + kind + "." + kind;
  }
};

// Needs no outside program: the program's own HTML, reduced by `visible_text`, must show
// `in_html()`.
TEST_F(IndependentReadersTest, OwnHtmlShowsTheText) {
  for (const Sample& s : kSamples)
    EXPECT_EQ(visible_text(*rtf_read("html", lxm_to_rtf(s.lxm, kRtfHeader), kReadHtmlDocument)), s.in_html());
}

TEST_F(IndependentReadersTest, Unrtf) {
  if (!installed("unrtf")) GTEST_SKIP() << "unrtf is not installed (apt-get install unrtf)";
  write_samples();
  for (size_t i = 0; i < std::size(kSamples); ++i) {
    const std::string html = run({"unrtf", "--html", temp(name(i, "rtf"))});
    // Checks that the output is an HTML page before its visible text is compared.
    ASSERT_NE(html.find("<body>"), std::string::npos) << html;
    EXPECT_EQ(visible_text(html), kSamples[i].visible) << html;
  }
}

TEST_F(IndependentReadersTest, LibreOffice) {
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed (apt-get install libreoffice-writer-nogui)";
  write_samples();
  // One LibreOffice run converts every file, with a profile in the temporary folder and `timeout`
  // bounding it at 300 seconds.
  std::vector<std::string> argv = {"timeout", "300", "soffice", "-env:UserInstallation=file://" + temp("profile"),
                                   "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", temp("txt")};
  for (size_t i = 0; i < std::size(kSamples); ++i) {
    argv.push_back(temp(name(i, "rtf")));
    argv.push_back(temp(name(i, "html")));
  }
  run(argv);
  for (size_t i = 0; i < std::size(kSamples); ++i) {
    for (const char* kind : {"rtf", "html"}) {
      const std::string txt = slurp(temp("txt/sample" + std::to_string(i) + "-" + kind + ".txt"));
      EXPECT_EQ(visible_text(txt), std::string_view(kind) == "html" ? kSamples[i].in_html() : kSamples[i].visible)
          << kind << " sample " << i;
    }
  }
}

// Typed text written as RTF, with the font-0 table the program ships and
// with no table at all, reads back the same in LibreOffice and unrtf.
TEST_F(IndependentReadersTest, TypedAccentsAndCyrillicReadBackInOutsideReaders) {
  const std::string typed = "café naïve Ærø кошка";
  const std::string shipped = LEXMERE_SOURCE_DIR "/src/text/convert/standard.lst";
  // One registry holds the shipped list for font 0 and one is empty; the registry is rebuilt
  // before each file is written, so each RTF is written under its own registry.
  const struct {
    const char* name;
    xb::Item fonts;
  } registries[] = {
      {"shipped", xb::makeArray({xb::makeArray({xb::str(shipped), xb::str("Times New Roman Lxm")})})},
      {"none", xb::makeArray({})},
  };
  for (const auto& r : registries) {
    encoding_registry_rebuild(r.fonts);
    write(std::string(r.name) + ".rtf", lxm_to_rtf(utf8_to_lxm_new(typed), kRtfHeader));
  }
  // A missing unrtf only skips its half; the skip below comes after the unrtf checks, so they
  // still run when LibreOffice is absent.
  if (installed("unrtf"))
    for (const auto& r : registries)
      EXPECT_EQ(visible_text(run({"unrtf", "--html", temp(std::string(r.name) + ".rtf")})), typed) << r.name;
  if (!installed("soffice")) GTEST_SKIP() << "LibreOffice is not installed (apt-get install libreoffice-writer-nogui)";
  run({"timeout", "300", "soffice", "-env:UserInstallation=file://" + temp("profile"), "--headless", "--convert-to",
       "txt:Text (encoded):UTF8", "--outdir", temp("txt"), temp("shipped.rtf"), temp("none.rtf")});
  for (const auto& r : registries) {
    std::string text = slurp(temp("txt/" + std::string(r.name) + ".txt"));
    // A leading BOM and trailing line ends are removed, so the text compares with `typed` as it
    // stands.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    EXPECT_EQ(text, typed) << r.name;
  }
}

}  // namespace
}  // namespace lexmere::text::testing
