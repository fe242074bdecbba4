#include <gtest/gtest.h>

#include <sstream>

#include "hex.h"
#include "lang/declension_lists.h"
#include "lang/irregular_table.h"
#include "lang/stress_conversions.h"

namespace lang {
namespace {

using test::Bytes;
using test::Hex;

std::vector<std::string> tableLines(LegacyView text) {
  std::vector<std::string> lines;
  size_t at = text.find("\r\n") + 2;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    lines.emplace_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  return t;
}

TEST(IrregularTable, LayoutOfBothCopies) {
  const IrregularTable& t = IrregularTable::instance();
  EXPECT_EQ(t.stressedText().substr(0, 22), std::string(20, ' ') + "\r\n");
  EXPECT_EQ(t.stressedText().size(), t.plainText().size());
  EXPECT_EQ(t.plainText(), removePrimaryStress(t.stressedText()));
  auto lines = tableLines(t.stressedText());
  ASSERT_EQ(lines.size(), 90u);
  for (const std::string& l : lines) EXPECT_EQ(l.back(), ' ');
  EXPECT_EQ(Hex(lines.back().substr(0, 10)), "AF 20 53 6D 20 A4 B9 AB A6 A5");  // п Sm до́лже...
}

// Every form, de-accented, is found in its own line, with the codes written
// before it there, unless an earlier line holds the same form: the first
// occurrence decides.
TEST(IrregularTable, EveryFormIsFoundAtItsFirstOccurrence) {
  const IrregularTable& t = IrregularTable::instance();
  auto lines = tableLines(t.plainText());
  int checked = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto tok = tokens(lines[i]);
    for (size_t k = 2; k < tok.size(); k += 2) {
      const std::string& form = tok[k];
      if (form == "-") continue;
      size_t firstLine = i;
      std::string codes = tok[k - 1];
      for (size_t j = 0; j <= i; ++j) {
        auto tj = tokens(lines[j]);
        bool found = false;
        for (size_t m = 2; m < tj.size() && !found; m += 2)
          if (tj[m] == form) {
            firstLine = j;
            codes = tj[m - 1];
            found = true;
          }
        if (found) break;
      }
      auto match = t.lookup(form);
      ASSERT_TRUE(match) << Hex(form);
      EXPECT_EQ(match->plainLine, lines[firstLine]) << Hex(form);
      EXPECT_EQ(match->codes, codes) << Hex(form);
      EXPECT_EQ(match->plainSourceForm, tokens(lines[firstLine])[2]);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 531);  // every form of the table but the dashes
}

TEST(IrregularTable, NamedReadings) {
  const IrregularTable& t = IrregularTable::instance();
  struct Case {
    const char *form, *codes, *source, *tag;
  } cases[] = {
      // себе́ in the line of себя́
      {"E1 A5 A1 A5", "Ds,Ls", "E1 A5 A1 CA", "AC E1"},
      // the source form of a line that starts with a genitive: не́чего
      {"AD A5 E7 A5 AC E3", "Ds", "AD B2 E7 A5 A3 AE", "AC E1"},
      {"AD A5 AA AE A3 AE", "Gs,As", "AD B2 AA AE A3 AE", "AC E1"},
      // господа: the first line that holds it, господи́н
      {"A3 AE E1 AF AE A4 A0", "Np", "A3 AE E1 AF AE A4 B7 AD", "AC AE"},
      // сей: the longest codes
      {"E1 A5 A9", "Nsm,Asim,Gsf,Dsf,Isf,Lsf", "E1 B2 A9", "AC AF"},
      // всём, de-accented, meets все́м first
      {"A2 E1 A5 AC", "Ism,Isn,Dp", "A2 B2 E1 EC", "AC AF"},
      // моё
      {"AC AE A5", "Nsn,Asn", "AC B9 A9", "AC AF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto m = t.lookup(Bytes(c.form));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->codes, c.codes);
    EXPECT_EQ(Hex(m->sourceForm), c.source);
    EXPECT_EQ(Hex(m->classTag), c.tag);
    EXPECT_EQ(t.stressedText().substr(m->lineStart, m->lineEnd - m->lineStart), m->line);
  }
  // Stressed spellings, codes, the missing-form dash and empty text match nothing.
  for (std::string s : {Bytes("E1 A5 A1 B2"), std::string("Ns"), std::string("-"), std::string(""),
                        Bytes("E1 A5 A1 A5 20 AC AD A5")})
    EXPECT_FALSE(t.lookup(s)) << Hex(s);
}

TEST(DeclensionLists, OrdinaryWordsComparativesAndParadigmConfirmedForms) {
  EXPECT_TRUE(isOrdinaryWord(Bytes("E2 AE AC E3")));   // тому
  EXPECT_FALSE(isOrdinaryWord(Bytes("ED E2 AE E2")));  // этот
  EXPECT_FALSE(isOrdinaryWord(""));
  auto pos = positiveOfComparative(Bytes("AB E3 E7 E8 A5"));  // лучше
  ASSERT_TRUE(pos);
  EXPECT_EQ(Hex(*pos), "E5 AE E0 AE E8 A8 A9");               // хороший
  pos = positiveOfComparative(Bytes("AF AE AB E3 E7 E8 A5"));  // получше
  ASSERT_TRUE(pos);
  EXPECT_EQ(Hex(*pos), "E5 AE E0 AE E8 A8 A9");
  EXPECT_FALSE(positiveOfComparative(Bytes("AF AE")));
  EXPECT_TRUE(isConfirmedThroughParadigm(Bytes("E0 A5 A1 A5 AD AE AA")));  // ребенок (a list's source form)
  EXPECT_TRUE(isConfirmedThroughParadigm(Bytes("E5 AE E0 AE E8 A8 A9")));  // хороший (a positive)
  EXPECT_TRUE(isConfirmedThroughParadigm(Bytes("E0 AE A6 AE AA")));        // рожок
  EXPECT_FALSE(isConfirmedThroughParadigm(Bytes("E0 A5 A1")));             // part of a word only
  EXPECT_EQ(stemAlternations().size(), 9u);
  for (const StemAlternation& s : stemAlternations()) {
    SCOPED_TRACE(s.usedFor);
    EXPECT_EQ(std::count(s.oblique.begin(), s.oblique.end(), ' '), std::count(s.source.begin(), s.source.end(), ' '));
  }
}

}  // namespace
}  // namespace lang
