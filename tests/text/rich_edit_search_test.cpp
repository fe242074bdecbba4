// Formatted search over a control stand-in: plain characters with a style
// each (none, bold or italic), read back as marked-up text that opens with the codes in
// force. Positions over a text longer than one search window are checked
// against Python's own search of the same text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "text/re_search.h"

namespace lexmere::text {
namespace {

class FakeControl : public re_search_target {
 public:
  // Characters, each in one style ('B', 'I' or none) and in font 0 or
  // font 1. Font 1 writes a character as its selector and two bytes (0x80,
  // the letter + 0x80) and shows the letter, so its letters look like font
  // 0's.
  std::u32string chars;
  std::vector<char> style;
  std::vector<int> font;

  void append(std::string_view s, bool bold = false, int f = 0) { appendStyled(s, bold ? 'B' : 0, f); }
  void appendStyled(std::string_view s, char st, int f = 0) {
    for (char c : s) {
      chars += char32_t(static_cast<unsigned char>(c));
      style.push_back(st);
      font.push_back(f);
    }
  }
  long length() override { return long(chars.size()); }
  std::string range_markup(long start, long end) override {
    std::string out;
    char on = 0;
    for (long i = start; i < end; ++i) {
      if (style[size_t(i)] != on) {
        if (on) out += {'\\', char(on | 0x20)};
        on = style[size_t(i)];
        if (on) out += {'\\', on};
      }
      if (font[size_t(i)])
        out += {'\x01', '\x80', char(chars[size_t(i)] | 0x80)};
      else
        out += char(chars[size_t(i)]);
    }
    if (on) out += {'\\', char(on | 0x20)};
    return out;
  }
  std::u32string range_chars(long start, long end) override { return chars.substr(size_t(start), size_t(end - start)); }
  std::u32string shown_chars(std::string_view markup) override {
    std::u32string out;
    for (size_t i = 0; i < markup.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(markup[i]);
      if (c == '\\' && i + 1 < markup.size()) {
        ++i;
        if (markup[i] == '\\') out += U'\\';
      } else if (c == 1 && i + 2 < markup.size()) {
        out += char32_t(static_cast<unsigned char>(markup[i + 2]) & 0x7F);
        i += 2;
      } else if (c > 7) {
        out += char32_t(c);
      }
    }
    return out;
  }
};

using Hit = std::optional<std::pair<long, long>>;
Hit at(long s, long n) { return std::make_pair(s, s + n); }

TEST(RichEditSearch, HitsAndFormats) {
  FakeControl c;
  c.append("one Two ");
  c.append("two", true);
  c.append(" two   three TWO");
  //        0         1         2         3
  //        0123456789012345678901234567890
  // The bold "two" is not a hit of the plain needle.
  EXPECT_EQ(re_search(c, "two", false, true, false, 0, -1), at(12, 3));
  EXPECT_EQ(re_search(c, "two", false, false, false, 0, -1), at(4, 3));   // without regard to case
  EXPECT_EQ(re_search(c, "two", false, true, true, 0, -1), at(12, 3));    // backward: the last hit
  EXPECT_EQ(re_search(c, "two", false, false, true, 0, -1), at(24, 3));
  EXPECT_EQ(re_search(c, "two", false, false, true, 0, 20), at(12, 3));   // the last before the end
  EXPECT_EQ(re_search(c, "two", false, true, false, 5, -1), at(12, 3));
  EXPECT_EQ(re_search(c, "t?o", true, true, false, 0, -1), at(12, 3));    // wildcards
  EXPECT_EQ(re_search(c, "\\Btwo\\b", false, true, false, 0, -1), at(8, 3));
  EXPECT_EQ(re_search(c, "four", false, false, false, 0, -1), std::nullopt);
  // Blanks are found as they stand.
  EXPECT_EQ(re_search(c, "   ", false, false, false, 0, -1), at(15, 3));
  // Style codes the needle opens with must be those the hit opens with.
  EXPECT_TRUE(re_compare_formats(c, 8, 11, "\\Btwo\\b", false));
  EXPECT_FALSE(re_compare_formats(c, 8, 11, "two", false));
  EXPECT_FALSE(re_compare_formats(c, 12, 15, "\\Btwo", false));

  // Letters of another font that look the same are skipped.
  FakeControl f;
  f.append("xx");
  f.append("ab", false, 1);
  f.append(" ab");
  EXPECT_EQ(re_search(f, "ab", false, true, false, 0, -1), at(5, 2));
  EXPECT_FALSE(re_compare_formats(f, 2, 4, "ab", false));
}

TEST(RichEditSearch, AHitInOtherStylesIsSkipped) {
  // Bold "alpha" without regard to case, from the start and then from
  // behind each hit: the plain, the capitalised plain and the italic lines
  // are passed over, both ways.
  FakeControl c;
  c.append("alpha one\n");
  c.append("alpha two\n", true);
  c.append("Alpha three\n");
  c.append("alpha four\n", true);
  c.appendStyled("alpha five", 'I');
  const std::string bold = "\\Balpha\\b";
  EXPECT_EQ(re_search(c, bold, false, false, false, 0, -1), at(10, 5));
  EXPECT_EQ(re_search(c, bold, false, false, false, 11, -1), at(32, 5));
  EXPECT_EQ(re_search(c, bold, false, false, false, 33, -1), std::nullopt);
  EXPECT_EQ(re_search(c, bold, false, false, true, 0, -1), at(32, 5));
  EXPECT_EQ(re_search(c, bold, false, false, true, 0, 36), at(10, 5));
  EXPECT_EQ(re_search(c, "\\Ialpha", false, false, false, 0, -1), at(43, 5));
  EXPECT_EQ(re_search(c, "alpha", false, false, false, 1, -1), at(20, 5));
}

TEST(RichEditSearch, WindowsOfALongTextAgainstPython) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  // Over 0x100000 characters of filler with the needle here and there, one
  // lying across the first window border and one in bold.
  FakeControl c;
  std::mt19937 rng(11);
  const std::vector<long> places = {100, long(kReSearchWindow) - 3, 600000, 900000, 1100000};
  const std::string needle = "lexmere";
  size_t next = 0;
  while (c.chars.size() < 1200000) {
    if (next < places.size() && long(c.chars.size()) >= places[next]) {
      c.append(needle, false, next == 3 ? 1 : 0);
      ++next;
    } else {
      c.append(std::string(1, char('a' + rng() % 3)));
    }
  }
  char tmpl[] = "/tmp/lexmere-search-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/text.txt";
  {
    std::ofstream out(file);
    for (char32_t ch : c.chars) out << char(ch);
  }
  FILE* p = popen(("/usr/bin/python3 -c \"import sys; t = open('" + file +
                   "').read(); n = '" + needle + "'; i = t.find(n)\nwhile i >= 0:\n  print(i)\n  i = t.find(n, i + 1)\"")
                      .c_str(),
                  "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  std::system(("rm -rf '" + dir + "'").c_str());
  std::vector<long> hits;
  std::istringstream in(out);
  for (long h; in >> h;) hits.push_back(h);
  ASSERT_EQ(hits.size(), places.size());

  const long n = long(needle.size());
  // Forward from each hit's start + 1 finds the next, backward before each
  // hit's end the one before, across the window borders; the hit in
  // another font (the fourth) is skipped both ways.
  hits.erase(hits.begin() + 3);
  EXPECT_EQ(re_search(c, needle, false, true, false, 0, -1), at(hits[0], n));
  for (size_t i = 0; i + 1 < hits.size(); ++i)
    EXPECT_EQ(re_search(c, needle, false, true, false, hits[i] + 1, -1), at(hits[i + 1], n)) << i;
  EXPECT_EQ(re_search(c, needle, false, true, false, hits.back() + 1, -1), std::nullopt);
  EXPECT_EQ(re_search(c, needle, false, true, true, 0, -1), at(hits.back(), n));
  for (size_t i = 1; i < hits.size(); ++i)
    EXPECT_EQ(re_search(c, needle, false, true, true, 0, hits[i] + n - 1), at(hits[i - 1], n)) << i;
}

TEST(RichEditSearch, ANeedleOfManyWindowStepsStillEnds) {
  // 60,000 characters would leave no step between windows of 0x80000.
  FakeControl c;
  const std::string needle(60000, 'q');
  c.append(std::string(100000, 'a'));
  c.append(needle);
  c.append("z");
  EXPECT_EQ(re_search(c, needle, false, true, false, 0, -1), at(100000, 60000));
  EXPECT_EQ(re_search(c, needle, false, true, false, 100001, -1), std::nullopt);
}

TEST(RichEditSearch, LastSearchText) {
  re_search_text_set("word");
  EXPECT_EQ(re_search_text_get(), "word");
  re_search_text_set("");
  EXPECT_EQ(re_search_text_get(), "");
}

}  // namespace
}  // namespace lexmere::text
