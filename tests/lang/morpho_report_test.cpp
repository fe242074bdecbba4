// The morphology report: golden texts from hand-made analysis results.
#include <gtest/gtest.h>

#include "analyser_fixture.h"
#include "lang/morpho_report.h"

namespace lang {
namespace {

using test::utf8FromLegacy;

LegacyText L(LegacyView s) { return LegacyText(s); }
const LegacyText C = "\x14";  // the mark before each table cell
LegacyText B(size_t n) { return LegacyText(n, ' '); }
// A frame font of 6 points: a table's first line gives each column a byte a
// character of its widest cell or head.
const ColumnScale kOneBytePerChar(12);

void expectSame(const LegacyText& got, const LegacyText& want) {
  EXPECT_EQ(got, want) << "got:\n" << utf8FromLegacy(got) << "\nwant:\n" << utf8FromLegacy(want);
}

TEST(MorphoReport, NounWithTranslations) {
  LegacyText in = "{" + L("стол [м 1в"_ru) + "\x04" + "table; desk] Ns ,Asi} " + L("Ns стол; Gs стола; Np столы; "_ru);
  LegacyText want = L("1. Source form: стол\r\n\r\nDictionary information: м 1в\r\n\r\n"_ru) +
                    "Translations:\r\ntable; desk\r\n\r\nMorphological characteristics:  Ns ,Asi\r\n\r\n" +
                    C + "1." + B(19) + C + B(8) + C + B(8) + "\r\n" + C + B(21) + C + "Singular" + C + "Plural" +
                    B(2) + "\r\n" + C + "Nominative" + C + L("стол"_ru) + C + L("столы"_ru) + "\r\n" + C +
                    "Genitive" + C + L("стола"_ru) + C + "\r\n\r\n\r\n";
  expectSame(formatEntry(in, kOneBytePerChar), want);
  expectSame(reportText(in, kOneBytePerChar), want);
}

TEST(MorphoReport, AdjectiveWithComparativeAndItalicInformation) {
  LegacyText in = "{" + L("новый [п 1а _кф_] Nsm} Nsm новый; Nsf новая//новая2; Np новые; Cmp новее; "_ru);
  LegacyText want = L("1. Source form: новый\r\n\r\nDictionary information: п 1а \\Iкф\\i\r\n\r\n"_ru) +
                    "Morphological characteristics:  Nsm\r\n\r\n" + C + "1." + B(18) + C + B(9) + C + B(18) + C +
                    B(7) + C + B(8) + "\r\n" + C + B(20) + C + "Masculine" + C + "Feminine" + B(10) + C + "Neutral" +
                    C + "Plural" + B(2) + "\r\n" + C + "Nominative" + C + L("новый"_ru) + C + L("новая, новая2"_ru) + C +
                    L("новые"_ru) + "\r\n\\BComparative:\\b " + L("новее"_ru) + "\r\n\r\n\r\n";
  expectSame(formatEntry(in, kOneBytePerChar), want);
}

// An indeclinable analysis has no paradigm line; the others keep their
// numbers. A Nominative with singular forms only gives one column.
TEST(MorphoReport, IndeclinableBetweenTwoAndOneColumn) {
  LegacyText in = "{" + L("кофе [м 1а] Ns\nкафе [с н] Indecl.\nкот [м 1а] Ns} Ns кофе; Gp кофеен;\nNs кот;\n"_ru) + "tail";
  LegacyText report = formatEntry(in, kOneBytePerChar);
  // "Plural" padded to the widest plural form (кофеен) less 3.
  LegacyText first = C + "1." + B(19) + C + B(8) + C + B(9) + "\r\n" + C + B(21) + C + "Singular" + C + "Plural" +
                     B(3) + "\r\n" + C + "Nominative" + C + L("кофе"_ru) + "\r\n" + C + "Genitive" + C +
                     "\r\n\r\n\r\n";
  LegacyText third = C + "3." + B(19) + C + B(8) + C + B(6) + "\r\n" + C + B(21) + C + "Singular" + C + "Plural" +
                     "\r\n" + C + "Nominative" + C + L("кот"_ru) + "\r\n\r\n\r\ntail";
  size_t at = report.find(C + "1.");
  ASSERT_NE(at, LegacyText::npos);
  expectSame(report.substr(at), first + third);
  EXPECT_EQ(report.find(C + "2."), LegacyText::npos);
  EXPECT_NE(report.find("Morphological characteristics:  Indecl."), LegacyText::npos);
}

// The analyser writes an indeclinable's form alone on the line where the
// others write their paradigms (хорошо: the adverb, then хороший's short
// neuter): that line is passed over, and the next reading's paradigm is a
// table.
TEST(MorphoReport, AnIndeclinablesFormLineIsPassedOver) {
  LegacyText in = "{" + L("хорошо [н \x04well]  Indecl.\nхороший [п 4а/в\x04good] Ssn} хорошо \n"
                          "Nsm хороший; Ssn хорошо; Cmp  лучше//лучше2; \n"_ru);
  LegacyText report = formatEntry(in, kOneBytePerChar);
  EXPECT_EQ(report.find(C + "1."), LegacyText::npos) << utf8FromLegacy(report);
  size_t at = report.find(C + "2.");
  ASSERT_NE(at, LegacyText::npos) << utf8FromLegacy(report);
  const LegacyText rest = report.substr(at);
  EXPECT_NE(rest.find(C + "Nominative" + C + L("хороший"_ru)), LegacyText::npos) << utf8FromLegacy(rest);
  EXPECT_NE(rest.find("\\BComparative:\\b " + L("лучше, лучше2"_ru)), LegacyText::npos) << utf8FromLegacy(rest);
  EXPECT_EQ(rest.find(L("Nsm хороший;"_ru)), LegacyText::npos) << "no raw paradigm line";
}

TEST(MorphoReport, VerbGroups) {
  LegacyText in = "{" + L("идти [нсв нп] Inf.} Inf. идти (intrans.,imperf.); act.pr.ind.s.1 иду; "
                          "act.pr.ind.p.1 идём; act.pa.ind.s.f. шла; act.imp.s. иди; act.imp.p. идите; "
                          "act.ger.pr. идя; pass.imp.s.  - ; "_ru);
  LegacyText report = formatEntry(in, kOneBytePerChar);
  // The passive imperative alone writes no "Passive voice" head. A
  // section's title is the first line of its table; the singular of the
  // persons is padded to its widest form (иду), the other heads to theirs
  // less the title's own allowance.
  LegacyText want =
      L("1.\r\n\\BInfinitive: \\bидти (intrans.,imperf.)\r\n\r\n\\Z\\B\\UActive voice\\u\\b\r\n"_ru) +
      "\r\n\r\n" + C + "\\BPresent/future tense\\b" + C + B(11) + C + B(6) + "\r\n" + C + B(8) + C + "Singular" +
      B(3) + C + "Plural" + "\r\n" + C + "1 person" + C + L("иду"_ru) + C + L("идём"_ru) + "\r\n" + C +
      "2 person" + C + C + "\r\n" + C + "3 person" + C + C + "\r\n\r\n" + C + "\\BPast tense\\b" + C + B(8) + C +
      B(7) + C + B(6) + "\r\n" + C + "Masculine" + C + "Feminine" + C + "Neutral" + C + "Plural" + "\r\n" + C + C +
      L("шла"_ru) + C + C + "\r\n\r\n" + C + "\\BImperative\\b" + C + B(8) + "\r\n" + C + "Singular" + C +
      "Plural" + B(2) + "\r\n" + C + L("иди"_ru) + C + L("идите"_ru) + "\r\n\r\n\\BGerund: \\b" + L("идя"_ru) +
      "\r\n\r\n" + C + "\\BImperative\\b" + C + B(6) + "\r\n" + C + "Singular" + C + "Plural" + "\r\n" + C +
      "-" + C + "\r\n\r\n\r\n";
  size_t at = report.find("1.\r\n\\BInf");
  ASSERT_NE(at, LegacyText::npos);
  expectSame(report.substr(at), want);
}

// The frame starts each column where a cell mark of the table's first line
// stands, a byte to 90 twips: at a 12-point font the line above the heads
// gives each column two bytes a character of its widest cell or head, so
// that "Accusative inanimate" does not push its forms into the next column;
// the heads follow as they read, with no empty line above them.
TEST(MorphoReport, TheLineAboveTheHeadsMakesRoomForTheColumnsAtTheFrameFont) {
  LegacyText in = "{" + L("вода [ж 1D'] Asi} Ns вода; Asi воду; Is водой//водою; Np воды; Api воды; "_ru);
  LegacyText report = formatEntry(in, ColumnScale(24));
  LegacyText head = C + "1." + B(40) + C + B(30) + C + B(14) + "\r\n" + C + B(21) + C + "Singular" + B(7) + C +
                    "Plural" + B(1);
  EXPECT_NE(report.find("\r\n\r\n" + head + "\r\n" + C + "Nominative"), LegacyText::npos)
      << utf8FromLegacy(report);
  EXPECT_NE(report.find(C + "Accusative inanimate" + C + L("воду"_ru) + C + L("воды"_ru) + "\r\n"),
            LegacyText::npos);
  // The case tables of an adjective and the tables of a verb alike.
  LegacyText adjective = formatEntry(
      "{" + L("новый [п 1а] Nsm} Nsm новый; Nsf новая; Asim новый; Np новые; "_ru), ColumnScale(24));
  EXPECT_NE(adjective.find(C + "1." + B(38) + C + B(18) + C + B(20) + C + B(14) + C + B(16) + "\r\n" + C + B(20) +
                           C + "Masculine" + C + "Feminine" + B(2) + C + "Neutral" + C + "Plural" + B(2) + "\r\n" +
                           C + "Nominative"),
            LegacyText::npos)
      << utf8FromLegacy(adjective);
  LegacyText verb = formatEntry(
      "{" + L("идти [нсв нп] Inf.} Inf. идти; act.imp.s. иди; act.imp.p. идите; "_ru), ColumnScale(24));
  // The section's title (10 characters) is wider than its column.
  EXPECT_NE(verb.find("\r\n\r\n" + C + "\\BImperative\\b" + B(6) + C + B(16) + "\r\n" + C + "Singular" + C +
                      "Plural" + B(2) + "\r\n" + C + L("иди"_ru)),
            LegacyText::npos)
      << utf8FromLegacy(verb);
}

TEST(MorphoReport, CutShapesEndCleanly) {
  for (LegacyText cut : {"{" + L("стол [м 1в"_ru), "{" + L("стол"_ru), "{" + L("стол [м] Ns"_ru),
                         "{" + L("стол [м] Ns} Ns"_ru), "{" + L("стол [м] Ns} Ns стол; Gs"_ru)})
    EXPECT_NO_THROW(formatEntry(cut, kOneBytePerChar)) << utf8FromLegacy(cut);
}

TEST(MorphoReport, ResponsesGroupsAndOtherTexts) {
  EXPECT_EQ(reportText(L(kEnglishResponseMarker) + "table n. a piece\r\ndesk n.\r\n", kOneBytePerChar),
            "\\Btable\\b n. a piece\r\n\\Bdesk\\b n.\r\n");
  EXPECT_EQ(reportText(L(kEnglishResponseMarker), kOneBytePerChar), "\\BUnknown word\\b\r\n");
  EXPECT_EQ(reportText(L(kRussianResponseMarker) + "as it is", kOneBytePerChar), "as it is");
  EXPECT_EQ(reportText("{take [v.] went\r\ntook [v.] past}", kOneBytePerChar),
            "\\Btake \\b[v.] went\r\n\r\n\\Btook \\b[v.] past\r\n\r\n");
  EXPECT_EQ(reportText(" Problem with dictionary installation!", kOneBytePerChar),
            " Problem with dictionary installation!");
  EXPECT_EQ(reportText("\x10word", kOneBytePerChar), "");
}

}  // namespace
}  // namespace lang
