// Phoneme inventories, splitting words into phonemes and pair counts.
#include "compar/correspondences.h"
#include "compar/phonemes.h"
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

using xb::Item;

class Phonemes : public ComparTest {
 protected:
  // A table NUMBER, WORD, AAA, BBB with the given texts (record 1 a header).
  void makeTable(const std::vector<std::pair<std::string, std::string>>& words) {
    // The fields sit at positions 1 to 4, and only 1, 3 and 4 are filled, so WORD stays blank in
    // every record.
    ASSERT_TRUE(createTable(path("ph"), {{"NUMBER", 'N', 3, 0, ""}, {"WORD", 'C', 10, 0, ""},
                                         {"AAA", 'C', 15, 0, ""}, {"BBB", 'C', 15, 0, ""}}));
    int area = openTable(path("ph.dbf"), "", false, false);
    xb::rdd::WorkArea& t = *areaAt(area);
    // This first append is the header record, so the pair words[i] lands in record i + 2 and gets
    // NUMBER i + 1.
    t.append(true);
    for (size_t i = 0; i < words.size(); ++i) {
      t.append(true);
      t.putValue(1, Item::integer(static_cast<int64_t>(i + 1)));
      t.putValue(3, Item::string(words[i].first));
      t.putValue(4, Item::string(words[i].second));
    }
    closeArea(area);
  }
  // Walks the whole table and joins the text of field 1 with the whole number in field 2 as
  // "phoneme=count".
  std::vector<std::string> inventory(const std::string& table) {
    std::vector<std::string> out;
    int area = openTable(path(table), "", true, true);
    xb::rdd::WorkArea& t = *areaAt(area);
    for (t.goTop(); !t.eof(); t.skip(1))
      out.push_back(fieldText(t, 1) + "=" + std::to_string(static_cast<int>(fieldNumber(t, 2))));
    closeArea(area);
    return out;
  }
};

TEST_F(Phonemes, ScanningAndSplitting) {
  // Pairs such as th, dz and k' are single phonemes, while the hyphen, blank, digit and tilde in
  // "k'a-t 2~s" give none.
  const std::pair<const char*, std::vector<std::string>> scans[] = {
      {"tha", {"th", "a"}}, {"dza", {"dz", "a"}}, {"aha", {"a", "h", "a"}}, {"k'a-t 2~s", {"k'", "a", "t", "s"}}};
  for (const auto& [text, phonemes] : scans) EXPECT_EQ(scan_phonemes(text), phonemes) << text;
  // The longer "th" wins over "t", and the result is spaced with a blank at each end; in "axb" the
  // x is not in the inventory and is dropped.
  EXPECT_EQ(spfill("that", " t th a "), " th a t ");
  EXPECT_EQ(spfill("axb", " a b "), " a b ");
  // The same splitting must come out when it is reached through the expression evaluator.
  EXPECT_EQ(eval("SPFILL('that', ' t th a ')").asString(), " th a t ");

  makeTable({{"tha", "ta"}, {"dza", "sa"}});
  ASSERT_TRUE(frequenc(path("ph.dbf"), "AAA"));
  // The a is counted once in tha and once in dza, giving 2; the expected rows come in the order a,
  // dz, th.
  EXPECT_EQ(inventory("aaafr.dbf"), (std::vector<std::string>{"a=2", "dz=1", "th=1"}));
  // Recounting after Yes: the same counts from the stored inventory.
  host.answers = {xb::ID_YES};
  ASSERT_TRUE(frequenc(path("ph.dbf"), "AAA"));
  EXPECT_EQ(host.shown.back().title, "AAA processed");
  EXPECT_EQ(inventory("aaafr.dbf"), (std::vector<std::string>{"a=2", "dz=1", "th=1"}));
}

TEST_F(Phonemes, PairCountsFile) {
  // The third record has an empty AAA, so its BBB "ta" is paired with nothing.
  makeTable({{"tha", "ta"}, {"dza", "sa"}, {"", "ta"}});
  ASSERT_TRUE(frequenc(path("ph.dbf"), "AAA"));
  ASSERT_TRUE(frequenc(path("ph.dbf"), "BBB"));
  ASSERT_TRUE(memcount("BBB", "AAA", path("ph.dbf")));
  // The AAA-to-BBB pairs come first and the reversed pairs follow after ###; "a a" is 2 because
  // the empty third record adds nothing, and every line ends in CRLF.
  EXPECT_EQ(readFile("aaabbb.fon"),
            "th t:          1\r\na a:          2\r\ndz s:          1\r\n###\r\n"
            "t th:          1\r\na a:          2\r\ns dz:          1\r\n");
}

TEST_F(Phonemes, CorrespondencesStandOutOfTheirFrequency) {
  // Counts for each phoneme plus the total of 40 for the column.
  PhonemeCounts own{{{"t", 10}, {"s", 3}, {"a", 27}}, 40};
  PhonemeCounts other{{{"d", 10}, {"k", 10}, {"o", 20}}, 40};
  // t goes with d 9 times, with k once: 0.9 ≥ 0.25 + σ × 3 (σ ≈ 0.206).
  Correspondences c = find_correspondences("t", own, other, {{"t d", 9}, {"t k", 1}}, 3);
  EXPECT_EQ(c.candidates, std::vector<std::string>{"d"});
  // With a factor of 4 the bar is 0.25 + 0.206 × 4 ≈ 1.07, above the share of 0.9, so d is not
  // found.
  EXPECT_TRUE(find_correspondences("t", own, other, {{"t d", 9}, {"t k", 1}}, 4).candidates.empty());
  EXPECT_TRUE(find_correspondences("t", own, other, {{"t d", 1}}, 3).candidates.empty());  // T of 1
  // s occurs only 3 times in its column, so the result is flagged as rare.
  Correspondences rare = find_correspondences("s", own, other, {{"s d", 3}}, 3);
  EXPECT_TRUE(rare.rare);
}

TEST_F(Phonemes, RecherchFromAScript) {
  // AAA: t 10, s 3, a 27; BBB: d 10, k 10, o 20.
  std::vector<std::pair<std::string, std::string>> words;
  // Rows 21 to 27 have an empty BBB, so o totals 20 and not 27.
  for (int i = 0; i < 27; ++i)
    words.emplace_back(i < 10 ? "ta" : i < 13 ? "sa" : "a", i < 10 ? "do" : i < 20 ? "ko" : "");
  makeTable(words);
  ASSERT_TRUE(frequenc(path("ph.dbf"), "AAA"));
  ASSERT_TRUE(frequenc(path("ph.dbf"), "BBB"));
  // The target table has one column named after the pair, AAABBB.
  ASSERT_TRUE(createTable(path("phcorr"), {{"AAABBB", 'C', 10, 0, ""}}));
  std::string call = "RECHERCH(" + lit("ph.dbf") + ", 'AAA', 'BBB', 3, ";
  // The rare s shows a Sorry box and writes nothing to the console.
  eval(call + "'s', 1, .F., 'a', {{'s d', 3}}, {})");
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.back().text, "Phoneme too rare: can not find correspondences...");
  EXPECT_EQ(host.shown.back().title, "Sorry");
  // Stored in the pair's column, once however often it is found.
  for (int run = 0; run < 2; ++run) eval(call + "'t', 1, .T., 'a', {{'t d', 9}, {'t k', 1}}, {})");
  EXPECT_NE(host.console.find("Probable correspondences in BBB are: d"), std::string::npos) << host.console;
  // A search from the BBB side for d; the single stored row expected below shows that it adds no
  // row of its own.
  eval(call + "'d', 2, .T., 'b', {}, {{'d t', 9}, {'d s', 1}})");
  int area = openTable(path("phcorr.dbf"), "", true, true);
  std::vector<std::string> stored;
  for (areaAt(area)->goTop(); !areaAt(area)->eof(); areaAt(area)->skip(1)) stored.push_back(fieldText(*areaAt(area), 1));
  closeArea(area);
  EXPECT_EQ(stored, std::vector<std::string>{"t : d"});
}

}  // namespace
}  // namespace lexmere::compar::test
