// Collation keys: the default order, order strings with sequences and
// variant groups, the order list, and an index on ORDER() that lists a
// table in the order's alphabet.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "match_test_env.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"

namespace lexmere::text::testing {
namespace {

class CollationTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    xb::memvar::declarePublic("_EXTSEQ")->value = xb::str("");
  }
  static std::string key(std::string_view text) { return order_key(text); }
  static std::string key(std::string_view text, const xb::Item& selector) {
    return order(xb::str(std::string(text)), selector);
  }
  // The texts sorted by their keys under the current order.
  static std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return order_key(a) < order_key(b); });
    return texts;
  }
};

TEST_F(CollationTest, DefaultOrderIsTheLegacyAlphabet) {
  EXPECT_EQ(default_order().size(), 179u);
  EXPECT_EQ(hex(default_order().substr(0, 12)), "20 FD FE BE 41 61 B0 B2 B4 42 62 43");
  EXPECT_EQ(hex(default_order().substr(170)), "C4 C8 C9 DA DB DC F6 F7 CD");
  // "a" is the sixth character; the blank appended (the order's first
  // character) is the first; 0x01 is not in the order; the weight 0 is
  // written as one digit, "0".
  EXPECT_EQ(hex(key("a")), "06 01 01 31 30");
  EXPECT_EQ(sorted({"b", "\x80", "a", "B", "z", "A", "\xB0", "ab", "\xA0"}),
            (std::vector<std::string>{"A", "a", "ab", "\xB0", "B", "b", "z", "\x80", "\xA0"}));
  EXPECT_EQ(hex(key("")), "FF FF");
  EXPECT_EQ(key("\x02\xA1\xB2x"), "\x02\xA1\xB2x");  // font-coded: its own key
  EXPECT_EQ(hex(order(xb::Item(), xb::Item())), "FF FF");
}

TEST_F(CollationTest, VariantsSortAfterTheirBaseAndSequencesAsOneLetter) {
  set_order("a(xy)b");
  EXPECT_EQ(hex(key("x")), "02 01 01 31 30");
  EXPECT_EQ(hex(key("y")), "02 01 01 31 32");  // like x, weight 2 against 0
  EXPECT_EQ(sorted({"b", "y", "x", "a"}), (std::vector<std::string>{"a", "x", "y", "b"}));
  // Base letters decide before weights.
  EXPECT_EQ(sorted({"xb", "ya"}), (std::vector<std::string>{"ya", "xb"}));
  // Weights compare as numbers whatever their digits: i weighs 9, j 10,
  // and jj 20 against ii's 18.
  set_order(" a(bcdefghij)");
  EXPECT_EQ(sorted({"jj", "j", "ii", "i", "a"}), (std::vector<std::string>{"a", "i", "j", "ii", "jj"}));

  set_order("c{ch}d");
  EXPECT_EQ(sorted({"da", "cha", "cz", "ch", "c"}), (std::vector<std::string>{"c", "cz", "ch", "cha", "da"}));

  // The longer of two sequences with a shared prefix is replaced first.
  set_order("c{ch}{chh}d");
  EXPECT_EQ(hex(key("chh").substr(0, 1)), "03");

  // Nested groups weigh a tenth; weights are summed over the text and their
  // whole part is written.
  set_order("a((xy))b");
  EXPECT_EQ(key("yyyyyyyyyy").substr(10), std::string("\x01\x01" "212"));

  // Only the text between the first and the last double quote counts.
  set_order("junk\"a(xy)b\"junk");
  EXPECT_EQ(hex(key("y")), "02 01 01 31 32");
}

TEST_F(CollationTest, IgnorablesItalicsAndTrailingBlanksDoNotCount) {
  xb::memvar::declarePublic("_EXTSEQ")->value = xb::str("-,'");
  EXPECT_EQ(key("a-b'c"), key("abc"));
  EXPECT_EQ(key("\\Iabc\\i  "), key("abc"));
  EXPECT_EQ(hex(key("   ")), "01 01 31 30");  // nothing left: a blank
}

TEST_F(CollationTest, OrderSelectsAndDefinesOrders) {
  // From the configuration: each ORDER key adds to the list; the first is used.
  EXPECT_EQ(hex(order(xb::lgc(true), xb::str("ab"))), "FF FF");
  order(xb::lgc(true), xb::str("ba"));
  EXPECT_EQ(hex(key("b")), "02 01 01 31 30");
  EXPECT_EQ(hex(key("b", xb::num(2))), "01 01 01 31 30");
  EXPECT_EQ(hex(key("b", xb::num(3))), "01 01 01 31 30");  // beyond the list: no change
  EXPECT_EQ(hex(key("b", xb::str(""))), "01 01 01 31 30");  // prepared again
  EXPECT_EQ(hex(key("b", xb::str("xyb"))), "03 01 01 31 30");  // used, not listed
  EXPECT_EQ(hex(key("b", xb::num(2))), "03 01 01 31 30");      // 2 is still the index
  EXPECT_EQ(hex(key("b", xb::num(1))), "02 01 01 31 30");
  EXPECT_EQ(hex(key("b", xb::str("xyb"))), "03 01 01 31 30");
  EXPECT_EQ(hex(key("b", xb::makeArray({xb::str("xcb")}))), "02 01 01 31 30");  // the list's first again
  EXPECT_EQ(hex(key("b", xb::num(3))), "03 01 01 31 30");
}

TEST_F(CollationTest, SequenceCodesAndPositionsStayWithinAByte) {
  auto sequences = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("{") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26) + "}";
    return s;
  };
  auto nth = [](int i) { return std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)}; };
  xb::ScriptedHost host;
  xb::HostScope scope(host);

  ASSERT_TRUE(set_order(sequences(107)));
  EXPECT_TRUE(host.shown.empty());
  // Codes 5-31, then 128-175, then 224-255 (after a "z": a text that
  // begins with a byte below 0x08 is its own key).
  EXPECT_EQ(key("z" + nth(0)), key("z\x05"));
  EXPECT_EQ(key("z" + nth(26)), key("z\x1F"));
  EXPECT_EQ(key("z" + nth(27)), key("z\x80"));
  EXPECT_EQ(key("z" + nth(75)), key("z\xE0"));
  EXPECT_EQ(key("z" + nth(106)), key("z\xFF"));
  EXPECT_NE(key("z" + nth(106)), key("z\xFE"));
  const std::string before = key(nth(5));

  EXPECT_FALSE(set_order(sequences(108)));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].title, "Lexmere error message");
  EXPECT_NE(host.shown[0].text.find("sequences"), std::string::npos);
  EXPECT_EQ(key(nth(5)), before);  // the order in use stays

  // A character first met beyond position 255 could not be a key byte.
  EXPECT_FALSE(set_order(std::string(255, 'a') + "b"));
  EXPECT_EQ(host.shown.size(), 2u);
  EXPECT_TRUE(set_order(std::string(254, 'a') + "b"));
}

// Words typed as UTF-8 through the font-0 table the program ships: the
// letters it names are its bytes, others escapes.
class TypedWordsCollationTest : public CollationTest {
 protected:
  void SetUp() override {
    CollationTest::SetUp();
    encoding_registry_rebuild(xb::makeArray(
        {xb::makeArray({xb::str(LEXMERE_SOURCE_DIR "/src/text/convert/standard.lst"), xb::str("Times New Roman Lxm")})}));
  }
  void TearDown() override {
    encoding_free();
    CollationTest::TearDown();
  }
  // The words, typed, in the order of their keys (given in reverse).
  static std::vector<std::string> sortedTyped(std::vector<std::string> words) {
    std::vector<std::string> typed;
    for (auto it = words.rbegin(); it != words.rend(); ++it) typed.push_back(utf8_to_lxm_new(*it));
    std::vector<std::string> out;
    for (const std::string& t : sorted(typed)) out.push_back(lxm_to_utf8(t));
    return out;
  }
};

TEST_F(TypedWordsCollationTest, AccentedLatinSortsWithItsBaseLetterUnderTheDefaultOrder) {
  const std::vector<std::vector<std::string>> orders = {
      {"cote", "coté", "côté", "cotes", "cotte"},
      {"e", "é", "ea", "éa", "f"},
      {"ete", "éte", "fable", "zebra"},
      {"naive", "naïve", "navy"},
      // Letters without a decomposition sort by their look-alikes.
      {"moller", "møller", "mollers"},
      {"lodz", "łodz", "lodzia"},
      {"strasse", "straße", "strasses"},
  };
  for (const auto& words : orders) EXPECT_EQ(sortedTyped(words), words);
  // An escape without a letter to sort with keys as it stands, weight 0.
  EXPECT_EQ(hex(key("{U+4E00}")), hex(ord("{U+4E00} ", default_order())) + " 01 31 30");
}

TEST_F(TypedWordsCollationTest, ARussianOrderStringSortsTypedRussian) {
  const std::vector<std::string> words = {"арбуз", "Борис", "бумага", "ель", "ёж", "Ёлка", "жук", "яблоко"};
  // The default order puts capitals before small letters and ё among the
  // Latin letters.
  EXPECT_NE(sortedTyped(words), words);
  // Each small letter, with its capital as a variant.
  ASSERT_TRUE(set_order(utf8_to_lxm_new("(аА)(бБ)(вВ)(гГ)(дД)(еЕ)(ёЁ)(жЖ)(зЗ)(иИ)(йЙ)(кК)(лЛ)(мМ)(нН)(оО)(пП)(рР)"
                                        "(сС)(тТ)(уУ)(фФ)(хХ)(цЦ)(чЧ)(шШ)(щЩ)(ъЪ)(ыЫ)(ьЬ)(эЭ)(юЮ)(яЯ)")));
  EXPECT_EQ(sortedTyped(words), words);
}

TEST_F(TypedWordsCollationTest, UkrainianLettersSortWithTheirRussianBaseUnderTheDefaultOrder) {
  const std::vector<std::vector<std::string>> orders = {
      {"кит", "кіт", "кость"},
      {"нас", "ниж", "ніч", "ну"},
      {"гора", "ґрати", "дим"},
      {"Ира", "Іра", "Ыра"},
  };
  for (const auto& words : orders) EXPECT_EQ(sortedTyped(words), words);
}

// Letters that font 0 has no byte for are kept as escapes, in the order
// string as in the words: the order places them where it lists them.
TEST_F(TypedWordsCollationTest, AnOrderStringPlacesLettersFontZeroLacks) {
  const struct {
    const char* order;
    std::vector<std::string> words;
  } cases[] = {
      {"абвгґдеєжзиіїйклмнопрстуфхцчшщьюя", {"гора", "ґанок", "дим", "дім", "кит", "кіт", "ніч", "ну"}},
      {"aąbcćdeęfghijklłmnńoóprsśtuwyzźż", {"ac", "ąb", "ca", "ćma", "lub", "łan", "zupa", "żaba"}},
      // In a variant group: a letter sorting with e, after it.
      {"d(eé)f", {"ed", "éd", "ef", "f"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    ASSERT_TRUE(set_order(utf8_to_lxm_new(c.order)));
    EXPECT_EQ(sortedTyped(c.words), c.words);
  }
}

TEST_F(CollationTest, OrdMapsBytesToTheirPositions) {
  EXPECT_EQ(hex(ord("abcz", "cba")), "03 02 01 7A");
  EXPECT_EQ(ord("b", std::string(300, 'a') + "b"), "b");
  EXPECT_EQ(eval("ORD('ab', 'ba')").asString(), "\x02\x01");
}

TEST_F(CollationTest, AnIndexOnOrderListsRecordsInTheAlphabet) {
  eval("ORDER(.T., ' a(xy)bc{ch}dhz')");
  eval("DBCREATE(" + lit("words") + ", {{'NAME','C',10,0}}, 'DBFNTX')");
  eval("DBUSEAREA(.T., 'DBFNTX', " + lit("words") + ", 'W', .F.)");
  for (const char* w : {"hz", "cha", "xb", "a", "da", "ya", "y", "cz", "b", "x", "ca"})
    eval(std::string("DBAPPEND(), FIELDPUT(1, '") + w + "')");
  eval("ORDCREATE(" + lit("words_alpha") + ", 'ALPHA', 'PADR(ORDER(NAME), 20)')");
  std::vector<std::string> listed;
  for (eval("DBGOTOP()"); !eval("EOF()").asLogical(); eval("DBSKIP(1)")) listed.push_back(eval("TRIM(NAME)").asString());
  EXPECT_EQ(listed, (std::vector<std::string>{"a", "x", "y", "ya", "xb", "b", "ca", "cz", "cha", "da", "hz"}));
  EXPECT_TRUE(eval("DBSEEK(PADR(ORDER('cha'), 20))").asLogical());
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
}

}  // namespace
}  // namespace lexmere::text::testing
