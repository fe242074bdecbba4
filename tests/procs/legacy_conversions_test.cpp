// CCREAD, LEXIC, CONVTABLE, RTF_TO_LXM_DIRECT and UNO_PROPS, checked
// against the C library's converters (g_convert).
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "export_test_env.h"
#include "procs/conv_table_steps.h"
#include "procs/conversion_table.h"
#include "procs/legacy_conversions.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "db/text_replace.h"
#include "text/rtf_reader.h"
#include "text/string_functions.h"

namespace lexmere::procs::test {
namespace {

std::string converted(const std::string& bytes, const char* to, const char* from) {
  gsize written = 0;
  gchar* out = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), to, from, nullptr, &written, nullptr);
  if (!out) return {};
  std::string s(out, written);
  g_free(out);
  return s;
}

// Without the font bytes 0x01 and 0x7F.
std::string without_font_bytes(std::string s) {
  std::erase_if(s, [](char c) { return c == '\x01' || c == '\x7F'; });
  return s;
}

class LegacyTest : public ExportTest {
 protected:
  std::string cc(const std::string& gb, CjkEncoding encoding = CjkEncoding::Gb) {
    write_file(path("cc.txt"), gb);
    EXPECT_TRUE(cc_read(path("cc.txt"), path("cc.out"), encoding));
    return read_file(path("cc.out"));
  }
  std::string lexic(const std::string& text) {
    write_file(path("lex.txt"), text);
    EXPECT_TRUE(lexicon_read(path("lex.txt"), path("lex.out")));
    return read_file(path("lex.out"));
  }
};

TEST_F(LegacyTest, CcReadRowsOfGb) {
  // Every Cyrillic letter of row 7 as the byte CP866 gives it, except Ё
  // (kept as a CJK character) and ё (0xB5 of the legacy page).
  const std::string letters = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
  const gchar* p = letters.c_str();
  int checked = 0;
  while (*p) {
    const gchar* next = g_utf8_next_char(p);
    const std::string letter(p, static_cast<size_t>(next - p));
    p = next;
    const std::string gb = converted(letter, "GB2312", "UTF-8");
    ASSERT_EQ(gb.size(), 2u) << letter;
    ASSERT_EQ(gb[0], '\xA7');
    std::string expected = converted(letter, "CP866", "UTF-8");
    if (letter == "Ё") expected = "\x01\xA7\xA7";
    if (letter == "ё") expected = "\xB5";
    EXPECT_EQ(cc(gb), expected) << letter;
    ++checked;
  }
  EXPECT_EQ(checked, 66);
  // Full-width ASCII: the trails 161 ... 253 as plain ASCII; 254 stays CJK.
  for (unsigned t = 161; t <= 253; ++t) EXPECT_EQ(cc(std::string("\xA3") + static_cast<char>(t)), std::string(1, static_cast<char>(t - 128)));
  EXPECT_EQ(cc("\xA3\xFE"), "\x01\xA3\xFE");
  // 0x7F before a letter only after a CJK character; the blank of A7 C7
  // without it; the soft line end; the file's trailing blanks; a lead byte
  // at the end of the file.
  EXPECT_EQ(cc("\xD6\xD0\xA7\xA1\xA7\xA2"), "\x01\xD6\xD0\x7F\x80\x81");
  EXPECT_EQ(cc("\xD6\xD0\xA7\xC7\xD6\xD0"), "\x01\xD6\xD0 \x01\xD6\xD0");
  EXPECT_EQ(cc("a\x8D\x0A" "b  \r\n  "), "a\r\nb  \r\n");
  EXPECT_EQ(cc("\xD6\xD0\xCE"), "\x01\xD6\xD0\x7F\xCE");
  // Big5 knows no special rows.
  EXPECT_EQ(cc("\xA3\xC1\xA7\xA1", CjkEncoding::Big5), "\x01\xA3\xC1\xA7\xA1");
}

// A hanzi text above 64 KB whose pairs straddle every boundary of the
// pieces read, through CCREAD and CONVTABLE "GB": the Big5 of iconv once
// the font bytes are gone. A character Big5 lacks becomes "**".
TEST_F(LegacyTest, GbToBig5AcrossPieces) {
  std::string hanzi;  // GB pairs that Big5 has too
  for (unsigned lead = 0xB0; lead <= 0xB8 && hanzi.size() < 400; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::string gb{static_cast<char>(lead), static_cast<char>(trail)};
      if (converted(gb, "BIG5", "GB2312").size() == 2) hanzi += gb;
    }
  std::string text = "x";  // every pair starts at an odd offset
  while (text.size() < 140000) text += hanzi + "\r\n" + hanzi.substr(0, 37 * 2) + "a";
  write_file(path("gb.txt"), text);
  ASSERT_TRUE(cc_read(path("gb.txt"), path("gb.lxm"), CjkEncoding::Gb));
  ConvTableArgs args;
  args.source = path("gb.lxm");
  args.target = path("big5.lxm");
  args.table = "GB";
  args.convert_folder = LEXMERE_CONVERT_DIR;
  std::vector<std::string> offsets;
  args.status = block([&](std::span<const xb::Item> a) {
    offsets.push_back(a[0].asString());
    return xb::Item();
  });
  ASSERT_TRUE(conv_table(args)) << (shown().empty() ? "" : shown()[0].text);
  const std::string big5 = without_font_bytes(read_file(path("big5.lxm")));
  const std::string expected = converted(text, "BIG5", "GB2312");
  EXPECT_EQ(big5.size(), expected.size());
  EXPECT_TRUE(big5 == expected) << "first difference at byte " << std::mismatch(big5.begin(), big5.end(), expected.begin(), expected.end()).first - big5.begin();
  EXPECT_GE(offsets.size(), 7u);
  EXPECT_EQ(offsets[0], "Offset 0");

  // A GB character that Big5 lacks; Big5 back to GB through the other table.
  std::string absent;
  for (unsigned trail = 0xA1; trail <= 0xFE && absent.empty(); ++trail)
    if (converted(std::string{'\xA8', static_cast<char>(trail)}, "BIG5", "GB2312").empty())
      absent = std::string{'\xA8', static_cast<char>(trail)};
  ASSERT_FALSE(absent.empty());
  write_file(path("missing.lxm"), "a\x01" + absent + "\xB0\xA1z");
  args.source = path("missing.lxm");
  args.target = path("missing.out");
  args.status = {};
  ASSERT_TRUE(conv_table(args));
  EXPECT_EQ(read_file(path("missing.out")), "a**\x01" + converted("\xB0\xA1", "BIG5", "GB2312") + "z");
  write_file(path("big5.in"), "\x01" + converted("\xB0\xA1", "BIG5", "GB2312") + "\r\n");
  args.source = path("big5.in");
  args.target = path("gb.back");
  args.table = "Big5";
  ASSERT_TRUE(conv_table(args));
  EXPECT_EQ(read_file(path("gb.back")), "\x01\xB0\xA1\r\n");
  // No CJK character: the text as it was.
  write_file(path("plain.txt"), "plain \x80 text\r\n");
  args.source = path("plain.txt");
  args.target = path("plain.out");
  ASSERT_TRUE(conv_table(args));
  EXPECT_EQ(read_file(path("plain.out")), "plain \x80 text\r\n");
}

// A GB table of one's own in the convert folder: the first of two records
// with one key counts, a value may be longer than a character or empty (and
// an empty value is not "**"), a trail byte below 0x80 is part of the code,
// and a key that is no font-1 character never matches.
TEST_F(LegacyTest, OwnGbTable) {
  make_table("gbtobig5.dbf",
             {{xb::str("FIELD1"), xb::str("C"), xb::num(8), xb::num(0)},
              {xb::str("FIELD2"), xb::str("C"), xb::num(8), xb::num(0)}},
             {{xb::str("\x01\xA4\x40"), xb::str("\x01\xB0\xA1")},
              {xb::str("\x01\xA5\x41"), xb::str("\x01\xB0\xA1")},
              {xb::str("ab\x01\xC1\xC2"), xb::str("\x01\xB0\x41")},
              {xb::str(""), xb::str("\x01\xB1\xA1")},
              {xb::str("\x01\xA4\x40"), xb::str("x")},
              {xb::str("\x01\xFF\xFF"), xb::str("\x01\xFF\xFF")}});
  write_file(path("own.lxm"), "\x01\xB0\xA1\xB0\x41\xB1\xA1\xFF\xFF x\x01\xB2\xA1");
  ConvTableArgs args;
  args.source = path("own.lxm");
  args.target = path("own.out");
  args.table = "GB";
  args.convert_folder = path("");
  ASSERT_TRUE(conv_table(args)) << (shown().empty() ? "" : shown()[0].text);
  EXPECT_EQ(read_file(path("own.out")), "\x01\xA4\x40" "ab\x01\xC1\xC2" "\xFF\xFF x**");
}

// CONVLINE as it was done in four passes, each building a new text: the
// font runs expanded (cvtran), doubled returns to font 0 made single, each
// font-1 character replaced (built-in tables) or the pairs applied (user
// tables), the runs compacted (cvdetran).
namespace four_passes {

bool selector(unsigned char b) { return b >= 1 && b <= 7; }

std::string cvtran(std::string_view t) {
  if (t.size() < 2) return std::string(t);
  std::string out;
  unsigned char font = 0;
  bool selector_written = false;
  for (size_t i = 0; i < t.size();) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (selector(b)) {
      font = b;
      out += static_cast<char>(b);
      selector_written = true;
      ++i;
    } else if (font && b >= 0x80) {
      if (!selector_written) out += static_cast<char>(font);
      out += t.substr(i, 2);
      i += 2;
      selector_written = false;
    } else {
      if (b >= 0x08 && b <= 0x7F) font = 0;
      out += static_cast<char>(b);
      selector_written = false;
      ++i;
    }
  }
  return out;
}

std::string cvdetran(std::string_view t) {
  std::string out;
  unsigned char font = 0;
  const size_t n = t.size();
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b == 0x02 && i + 1 < n && t[i + 1] == 0x03) {
      out += "\x02\x03";
      font = 3;
      i += 2;
    } else if (selector(b)) {
      const bool repeats = b == font && i + 1 < n && static_cast<unsigned char>(t[i + 1]) >= 0x80;
      if (!repeats) out += static_cast<char>(b);
      font = b;
      ++i;
    } else if (font && b >= 0x80) {
      out += t.substr(i, 2);
      i += 2;
    } else {
      if (b < 0x80) font = 0;
      out += static_cast<char>(b);
      ++i;
    }
  }
  return out;
}

std::string expanded(std::string_view text) {
  std::string out;
  for (char c : cvtran(text))
    if (!(c == '\x7F' && !out.empty() && out.back() == '\x7F')) out += c;
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

using Table = std::vector<std::pair<std::string, std::string>>;

std::string built_in(std::string_view text, const Table& table) {
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : table) {
    const std::string k = expanded(trimmed(key));
    if (k.size() == 3 && k[0] == '\x01' && static_cast<unsigned char>(k[1]) >= 0x80)
      values.emplace(k, expanded(trimmed(value)));
  }
  const std::string s = expanded(text);
  std::string out;
  size_t i = 0;
  for (; i + 2 < s.size();) {
    if (selector(static_cast<unsigned char>(s[i])) && static_cast<unsigned char>(s[i + 1]) >= 0x80) {
      const std::string character = s.substr(i, 3);
      const auto found = values.find(character);
      out += s[i] != '\x01' ? character : found == values.end() ? std::string("**") : found->second;
      i += 3;
    } else {
      out += s[i++];
    }
  }
  out += s.substr(i);
  return cvdetran(out);
}

std::string user(std::string_view text, const Table& table, const std::string& opening, const std::string& closing) {
  db::ReplacementPairs pairs;
  for (const auto& [key, value] : table)
    if (std::string find = expanded(trimmed(key)); !find.empty())
      pairs.emplace_back(find, opening + expanded(trimmed(value)) + closing);
  return cvdetran(db::apply_replacement_pairs(expanded(text), pairs));
}

}  // namespace four_passes

// Texts of selectors, returns to font 0, "\x02\x03", bytes from 0x80 and
// plain letters in every order, through a built-in table and a user table
// whose values hold the same bytes: the one pass gives what the four gave.
TEST_F(LegacyTest, OnePassGivesWhatFourPassesGave) {
  const four_passes::Table gb = {
      {"\x01\xB0\xA1", "\x01\xA4\x40"}, {"\x01\xB0\xA2", "\x01\xA4\x40\x01\xA4\x41"}, {"\x01\xB0\xA3", ""},
      {"\x01\x80\x80", "x\x7F"},          {"\x01\xB0\xA4", "\x02\x03"},                    {"\x01\xB0\xA1", "y"},
      {"\x01\xA1\x01", "\x02\xA1\xA2"}, {"\x01\xB0\xA5 ", "\x7F\x01\xB0"},              {"\x02\xB0\xA1", "z"},
      // Characters that become font-1 characters (some with a trail byte
      // a return or a selector), beside ones that do not.
      {"\x01\xA1\xB0", "\x01\xB0\xA1"}, {"\x01\xB0\x7F", "\x01\xB0\xB0"}, {"\x01\x80\x01", "\x01\xA1\x7F"},
      {"\x01\xA4", "\x01\xA1\xA1"},     {"\x02\xA1\xA1", "\x01\xA4\xA4"}, {"\x01\xA4\xA4\x01", "\x01\xB0\xA4"}};
  const four_passes::Table own = {{"a", "\x01\xB0"}, {"\x01\xB0\xA1", "b\x7F"}, {"\x7F", "\x02\x03"}, {"b", "aa"}};
  std::vector<std::vector<xb::Item>> records;
  for (const auto& [key, value] : gb) records.push_back({xb::str(key), xb::str(value)});
  make_table("gbtobig5.dbf",
             {{xb::str("FIELD1"), xb::str("C"), xb::num(8), xb::num(0)},
              {xb::str("FIELD2"), xb::str("C"), xb::num(8), xb::num(0)}},
             records);
  records.clear();
  for (const auto& [key, value] : own) records.push_back({xb::str(key), xb::str(value)});
  make_table("own.dbf",
             {{xb::str("FROM"), xb::str("V"), xb::num(6), xb::num(0)},
              {xb::str("TO"), xb::str("V"), xb::num(6), xb::num(0)}},
             records);
  ConvTableArgs args;
  args.table = "GB";
  args.convert_folder = path("");
  std::string message;
  const std::optional<Conversion> built_in = Conversion::load(args, &message);
  ASSERT_TRUE(built_in) << message;
  four_passes::Table reversed;  // the built-in "GB" table searches FIELD2
  for (const auto& [one, two] : gb) reversed.emplace_back(two, one);
  args.table = path("own.dbf");
  args.source_field = "FROM";
  args.target_field = "TO";
  args.opening = "<\x01";
  args.closing = ">";
  const std::optional<Conversion> user = Conversion::load(args, &message);
  ASSERT_TRUE(user) << message;

  // (The alphabets hold a NUL byte: their literals are given their sizes.)
  const std::string alphabet("\x01\x01\x02\x03\x05\x7F\x7F\x80\xA1\xB0\xB0\xA4\x08\x00 ab\r\n", 19);
  std::mt19937 random(20261214);
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    for (size_t n = random() % 16; n > 0; --n) text += alphabet[random() % alphabet.size()];
    ASSERT_EQ(built_in->convert(text), four_passes::built_in(text, reversed)) << "built-in, round " << round;
    ASSERT_EQ(user->convert(text), four_passes::user(text, own, "<\x01", ">")) << "user table, round " << round;
    ASSERT_EQ(text::cvtran(text), four_passes::cvtran(text)) << "cvtran, round " << round;
    ASSERT_EQ(text::cvdetran(text), four_passes::cvdetran(text)) << "cvdetran, round " << round;
  }
  // Longer runs of two-byte characters, most of them in the table.
  const std::string characters("\x01\x01\x02\x7F\x00\x80\xA1\xA1\xA1\xB0\xB0\xB0\xA4\xA4\x7F a\r\n", 19);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (size_t n = random() % 48; n > 0; --n) text += characters[random() % characters.size()];
    ASSERT_EQ(built_in->convert(text), four_passes::built_in(text, reversed)) << "characters, round " << round;
  }
}

TEST_F(LegacyTest, Lexicon) {
  EXPECT_EQ(lexic("\xFF" "1word\xFF" "0 rest\r\nplain   \r\n  "), "\\Iword\\i rest\\u\\i\\b\r\nplain   \r\n");
  // An unmatched second mark starts the next pair; an unknown code goes.
  EXPECT_EQ(lexic("\xFF" "1a\xFF_b\xFF" "3c\xFF" "2d\xFF" "9e\xFF.\r"),
            "\\Ia\\Ub\\I\\Bc\\ide\\u\\u\\i\\b\r\n");
  EXPECT_EQ(lexic("\xFF" "2x\xFF" "1y\xFF" "0"), "\\Bx\\b\\Iy\\i\\b\\u\\i\\b\r\n");
  // Lines longer than a piece read, a CR LF across its end.
  const std::string long_line = std::string(65535, 'a') + "\r\n" + std::string(70000, 'b') + "\xFF" "1c\xFF" "0\r\nz";
  const std::string out = lexic(long_line);
  EXPECT_EQ(out, std::string(65535, 'a') + "\r\n" + std::string(70000, 'b') + "\\Ic\\i\\u\\i\\b\r\nz\r\n");
  // Mixed line ends: each line ends at its own, and the byte after a lone
  // CR (also across a piece's end) is the next line's first.
  EXPECT_EQ(lexic("ab\rcd\ref\ngh\r\n\nij\n\r"), "ab\r\ncd\r\nef\r\ngh\r\n\r\nij\r\n\r\n");
  EXPECT_EQ(lexic(std::string(65535, 'a') + "\rbc"), std::string(65535, 'a') + "\r\nbc\r\n");
}

TEST_F(LegacyTest, UserTables) {
  // The victim's path must hold no letter that the rules before the FERASE
  // rule change (a random folder name with an 'a' or 'b' made the test fail
  // at random): a folder of its own, named again until it has none.
  struct VictimDir {
    std::string path;
    VictimDir() {
      for (;;) {
        char tmpl[] = "/tmp/lxv-XXXXXX";
        if (!::mkdtemp(tmpl)) return;
        path = tmpl;
        if (path.find_first_of("abAB") == std::string::npos) return;
        std::filesystem::remove(path);
      }
    }
    ~VictimDir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } victim_dir;
  ASSERT_FALSE(victim_dir.path.empty());
  const std::string victim = victim_dir.path + "/victim";
  write_file(victim, "keep");
  make_table("conv.dbf", {{xb::str("FROM"), xb::str("V"), xb::num(6), xb::num(0)},
                          {xb::str("TO"), xb::str("V"), xb::num(6), xb::num(0)}},
             {{xb::str("chr(65)+FERASE(\"" + victim + "\")"), xb::str("GONE")},
              {xb::str("a"), xb::str("b")},
              {xb::str("b"), xb::str("c")},
              {xb::str("chr(13)+chr(10)"), xb::str("chr(124)+' '")},
              {xb::str("x  "), xb::str("chr(")}});
  write_file(path("in.txt"), "abx\r\nchr(65)+FERASE(\"" + victim + "\")");
  ConvTableArgs args;
  args.source = path("in.txt");
  args.target = path("out.txt");
  args.table = path("conv.dbf");
  args.source_field = "from";
  args.target_field = "TO";
  args.opening = "<";
  args.closing = ">";
  ASSERT_TRUE(conv_table(args)) << (shown().empty() ? "" : shown()[0].text);
  // The text with FERASE is plain text, not run; a -> <b>, then every b
  // (the new one too) -> <c>; the line end by the parsed chr() terms.
  EXPECT_EQ(read_file(path("out.txt")), "<<c>><c><chr(><| ><GONE>");
  EXPECT_EQ(read_file(victim), "keep");

  EXPECT_EQ(chr_value("chr(9) + \"a+b\" + 'c'"), "\ta+bc");
  EXPECT_EQ(chr_value("chr(300)"), "chr(300)");
  EXPECT_EQ(chr_value("chr(65)+x"), "chr(65)+x");

  // The failures, each with its message and nothing written.
  host_.shown.clear();
  args.target = path("fail.txt");
  args.source_field = "nofield";
  EXPECT_FALSE(conv_table(args));
  args.table = path("in.txt");
  EXPECT_FALSE(conv_table(args));
  args.table = path("none.dbf");
  EXPECT_FALSE(conv_table(args));
  args.target = path("in.txt");
  EXPECT_FALSE(conv_table(args));
  EXPECT_FALSE(std::filesystem::exists(path("fail.txt")));
  std::vector<std::string> texts;
  for (const auto& m : shown()) texts.push_back(m.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Wrong fieldname: nofield!",
                                             "Not a database file: " + path("in.txt") + "!",
                                             "File " + path("none.dbf") + " not found!",
                                             "Cannot write " + path("in.txt") + ": it is the source " +
                                                 path("in.txt") + " itself; nothing was written"}));
}

TEST_F(LegacyTest, ConvertedTable) {
  make_table("conv.dbf", {{xb::str("FROM"), xb::str("C"), xb::num(4), xb::num(0)},
                          {xb::str("TO"), xb::str("C"), xb::num(4), xb::num(0)}},
             {{xb::str("a"), xb::str("A")}});
  const std::string source =
      make_table("src.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(8), xb::num(0)},
                             {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
                             {xb::str("N"), xb::str("N"), xb::num(6), xb::num(2)}},
                 {{xb::str(""), xb::str("banana"), xb::Item::number(1.5, 6, 2)},
                  {xb::str("cat"), xb::str("alpha"), xb::Item::number(-2, 6, 2)}});
  ConvTableArgs args;
  args.source = source;
  args.target = path("dst");
  args.field = "gloss";
  args.table = path("conv.dbf");
  args.source_field = "FROM";
  args.target_field = "TO";
  ASSERT_TRUE(conv_table(args)) << (shown().empty() ? "" : shown()[0].text);
  // The source's structure, though the first record's name is empty.
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", path("dst.dbf"), "", true, true));
  xb::rdd::WorkArea* area = t.currentArea();
  std::vector<std::string> structure;
  for (const xb::rdd::FieldDesc& f : area->fields())
    structure.push_back(f.name + " " + std::string(1, f.type) + " " + std::to_string(f.len) + " " + std::to_string(f.dec));
  EXPECT_EQ(structure, (std::vector<std::string>{"NAME C 8 0", "GLOSS V 6 0", "N N 6 2"}));
  ASSERT_EQ(area->recCount(), 2u);
  area->goTo(2);
  EXPECT_EQ(area->getValue(1).asString(), "cat     ");
  EXPECT_EQ(area->getValue(2).asString(), "AlphA");
  EXPECT_EQ(area->getValue(3).asDouble(), -2);
  area->goTo(1);
  EXPECT_EQ(area->getValue(2).asString(), "bAnAnA");
  t.close(t.current());

  // The walk's progress: the record count first, then each record number;
  // a step answering .F. ends the walk with the records copied so far.
  std::vector<int64_t> seen;
  args.target = path("stopped");
  args.progress.init = block([&](std::span<const xb::Item> a) {
    seen.push_back(-a[0].asInt());
    return xb::Item();
  });
  args.progress.step = block([&](std::span<const xb::Item> a) {
    seen.push_back(a[0].asInt());
    return xb::lgc(a[0].asInt() < 2);
  });
  ASSERT_TRUE(conv_table(args));
  EXPECT_EQ(seen, (std::vector<int64_t>{-2, 1, 2}));
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", path("stopped.dbf"), "", true, true));
  EXPECT_EQ(t.currentArea()->recCount(), 1u);
  t.close(t.current());
  // With the window layer and no blocks, the percentage display runs it.
  host_.gui = true;
  args.progress = {};
  args.target = path("shown");
  ASSERT_TRUE(conv_table(args));
  host_.gui = false;

  host_.shown.clear();
  args.field = "nothere";
  args.target = path("dst2");
  EXPECT_FALSE(conv_table(args));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "Wrong field name: nothere!");
}

TEST_F(LegacyTest, RtfDirectAndLxrun) {
  const std::string rtf = "{\\rtf1\\ansi {\\b bold} text\\par second\\par}";
  write_file(path("a.rtf"), rtf);
  ASSERT_TRUE(rtf_to_lxm_direct(path("a.rtf"), path("a.txt")));
  const std::string out = read_file(path("a.txt"));
  EXPECT_EQ(out, text::rtf_to_lxm(rtf));
  EXPECT_EQ(out.find('\x1A'), std::string::npos);

  write_file(path("l.txt"), "\xFF" "1x\xFF" "0\r\n");
  write_file(path("c.txt"), "\xA3\xC1");
  int status = -1;
  const std::string result = run(
      {LEXMERE_LXRUN,
       "-e", "LEXIC('" + path("l.txt") + "', '" + path("l.out") + "')",
       "-e", "CCREAD('" + path("c.txt") + "', '" + path("c.out") + "', 'GB')",
       "-e", "CONVTABLE('" + path("c.out") + "', '" + path("c.big5") + "', '', 'GB')",
       "-e", "RTF_TO_LXM_DIRECT('" + path("a.rtf") + "', '" + path("b.txt") + "')",
       "-e", "A := UNO_PROPS(NIL, {'Hidden' => .T., 'FilterName' => 'writer_pdf_Export'})",
       "-e", "A[2]:Name + '=' + A[2]:Value",
       "-e", "A[1]:Value",
       "-e", "CCREAD('')"},
      &status);
  EXPECT_EQ(status, 0) << result;
  EXPECT_EQ(result, ".T.\n.T.\n.T.\n.T.\n{...}\nFilterName=writer_pdf_Export\n.T.\n.F.\n");
  EXPECT_EQ(read_file(path("l.out")), "\\Ix\\i\\u\\i\\b\r\n");
  EXPECT_EQ(read_file(path("c.big5")), "A");
}

// READBUFF's pieces end just after a CR LF past 20,000 bytes (a CR as the
// piece's last byte counts), or at the end; together they are the file.
TEST(ReadBuff, PiecesEndAfterALineEnd) {
  struct {
    const char* what;
    size_t crlf_at;  // offset of the CR
    size_t size;
    std::vector<size_t> pieces;
  } cases[] = {
      {"line end further on", 20100, 30000, {20102, 9898}},
      {"CR as the 20,000th byte", 19999, 30000, {20001, 9999}},
      {"no line end", 40000, 25000, {25000}},
      {"small file", 40000, 14, {14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text(c.size, 'x');
    if (c.crlf_at + 1 < c.size) text.replace(c.crlf_at, 2, "\r\n");
    const ByteSource bytes = [&](long offset, long count) {
      return offset >= static_cast<long>(text.size()) ? std::string() : text.substr(offset, count);
    };
    std::vector<size_t> sizes;
    std::string joined;
    for (long pos = 0; pos < static_cast<long>(text.size());) {
      const std::string piece = read_buff(bytes, static_cast<long>(text.size()), pos);
      ASSERT_FALSE(piece.empty());
      sizes.push_back(piece.size());
      joined += piece;
    }
    EXPECT_EQ(sizes, c.pieces);
    EXPECT_EQ(joined, text);
  }
}

}  // namespace
}  // namespace lexmere::procs::test
