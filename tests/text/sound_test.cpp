// Sound keys (CSOUND, C_SOUND_UTF8, TRIMSOUND, SOUND) against keys worked
// out by hand, the class file read by INITSOUND, and sound-change rules
// applied by CHANGE from a rule table of the tests' own.
#include <gtest/gtest.h>

#include "runtime/core/memvar.h"
#include "match_test_env.h"
#include "text/sound_keys.h"
#include "text/sound_rules.h"

namespace lexmere::text::testing {
namespace {

class SoundTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
  }
  static xb::Item& slot(int n) { return xb::memvar::find("CFG")->value.elements()[static_cast<size_t>(n - 1)]; }
  static std::vector<std::string> texts(const xb::Item& array) {
    std::vector<std::string> out;
    for (const xb::Item& e : array.elements()) out.push_back(e.asString());
    return out;
  }
  // A table with character fields of 20 bytes and these rows.
  void make_table(const std::string& name, const std::vector<std::string>& fields,
                  const std::vector<std::vector<std::string>>& rows) {
    std::string structure;
    for (const std::string& f : fields) structure += (structure.empty() ? "{" : ",") + std::string("{'") + f + "','C',20,0}";
    eval("DBCREATE(" + lit(name) + ", " + structure + "}, 'DBFNTX')");
    eval("DBUSEAREA(.T., 'DBFNTX', " + lit(name) + ", 'MAKE', .F.)");
    for (const std::vector<std::string>& row : rows) {
      eval("DBAPPEND()");
      for (size_t i = 0; i < row.size(); ++i)
        eval("FIELDPUT(" + std::to_string(i + 1) + ", \"" + row[i] + "\")");
    }
    eval("DBCLOSEAREA()");
  }
};

struct KeyCase {
  std::string text;
  bool full;
  std::string key;
};

TEST_F(SoundTest, CsoundKeysOfLegacyTextWithTheBuiltInClasses) {
  const KeyCase cases[] = {
      {"Katze", false, "KTS"},                // vowels add nothing after the first letter
      {"Anna", false, "HNN"},                 // a vowel first is the key's first letter
      {"Hund", false, "HNT"},                 // h belongs to the H class
      {"Katzenjammer", true, "KTSNMMR"},      // j is in J, a vowel letter
      {"Katzenjammer", false, "KTS"},
      {"x=Kat", false, "KT"},                 // after the last "="
      {"Kat-ze", false, "KT"},                // the hyphen stops the key
      {"-Kat", false, "KT"},                  // ... only once it has begun
      {"ba", false, "P"},                     // no "H" for one letter
      {"\x8C\xA0\xE1\xA0", false, "MS"},      // legacy Cyrillic
      {"", false, ""},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(csound(c.text, c.full, builtin_sound_classes()), c.key) << c.text;
  // 0x1D and its letter are one character, in the text and in the classes.
  EXPECT_EQ(csound("\x1D" "ab" "a", true, {"Q\x1D" "a", "Rb"}), "QR");
  EXPECT_EQ(csound("Kat ze", false, builtin_sound_classes(), "JWH", "-"), "KTS");
}

TEST_F(SoundTest, Utf8KeysUseBaseLettersAndEveryClass) {
  // The built-in classes without their legacy bytes, as plain UTF-8.
  std::vector<std::string> classes;
  for (std::string c : builtin_sound_classes()) {
    std::erase_if(c, [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    classes.push_back(c);
  }
  EXPECT_EQ(c_sound_utf8("Kätze", false, classes), "KTS");   // ä counts as a
  EXPECT_EQ(c_sound_utf8("Čas", false, classes), "CS");      // Č counts as C
  EXPECT_EQ(c_sound_utf8("b", false, classes), "PH");        // one letter gets "H"
  EXPECT_EQ(c_sound_utf8("Kat ze", false, classes), "KT");
  EXPECT_EQ(c_sound_utf8("Kat ze", false, classes, "JWH", ""), "KTS");

  // A character of several classes adds each letter.
  EXPECT_EQ(c_sound_utf8("b", false, {"Xab", "Yb"}), "XY");
  EXPECT_EQ(c_sound_utf8("bbb", true, {"Xab", "Yb"}), "XYXYXY");
  EXPECT_EQ(c_sound_utf8("bbb", false, {"Xab", "Yb"}), "XYX");
  // Vowel letters after "." hold back the last class only.
  const std::vector<std::string> kav = {"Kk", "Aa", "Va"};
  EXPECT_EQ(c_sound_utf8("ka", false, kav, "AV"), "KH");
  EXPECT_EQ(c_sound_utf8("ka", false, kav, ".AV"), "KA");
  EXPECT_EQ(c_sound_utf8("ak", false, kav, ".AV"), "AK");  // the key has begun at V
  // Class letters outside ASCII.
  EXPECT_EQ(c_sound_utf8("łapa", true, {"Łł", "Pp"}), "ŁP");
}

TEST_F(SoundTest, TrimsoundAndSoundTakeTheClassesOfSlot24) {
  EXPECT_EQ(eval("TRIMSOUND('b')").asString(), "PH");  // built-in classes while the slot is empty
  EXPECT_EQ(eval("TRIMSOUND('Kat-ze')").asString(), "KT");
  slot(24) = xb::makeArray({xb::str("Kk"), xb::str("Tt"), xb::str("Ha"), xb::str("Jj")});
  EXPECT_EQ(eval("TRIMSOUND('\\Bkajt\\b')").asString(), "KT");
  EXPECT_EQ(eval("TRIMSOUND('kajt', .F., {1})").asString(), "KT");  // not a text: the default vowel letters
  EXPECT_EQ(eval("TRIMSOUND('kajt', .F., 'H')").asString(), "KJT");
  EXPECT_EQ(eval("TRIMSOUND('kat ta', .F., 'JWH', '')").asString(), "KTT");
  EXPECT_EQ(eval("SOUND('katta') + '|'").asString(), "KTT  |");
  EXPECT_EQ(eval("SOUND('k') + '|'").asString(), "K|");  // cut to the text's length
  EXPECT_EQ(eval("C_SOUND_UTF8('ka', .F., {'Kk', 'Aa'}, 'X')").asString(), "KA");
  EXPECT_EQ(eval("CSOUND('kat', .F., {'Kk', 'Tt'})").asString(), "KT");
}

TEST_F(SoundTest, InitsoundReadsTheClassFile) {
  make_table("sound.dbf", {"SOUNDS"}, {{"Kkq"}, {""}, {"  Ttd  "}});
  eval("DBSELECTAREA(3)");
  eval("INITSOUND(" + lit("sound.dbf") + ")");
  EXPECT_EQ(texts(slot(23)), (std::vector<std::string>{"Kkq", "Ttd"}));
  EXPECT_EQ(texts(slot(24)), (std::vector<std::string>{"Kkq", "Ttd"}));
  EXPECT_EQ(eval("SELECT()").asInt(), 3);
  EXPECT_FALSE(eval("USED()").asLogical());
  EXPECT_EQ(eval("TRIMSOUND('qid')").asString(), "KT");

  // Found in the dictionary folder (slot 8).
  slot(8) = xb::str(temp(""));
  EXPECT_EQ(eval("FIND_SOUND_FILE('sound.dbf')").asString(), temp("") + "/sound.dbf");
  EXPECT_TRUE(eval("FIND_SOUND_FILE('none.dbf')").isNil());
}

TEST_F(SoundTest, InitsoundFallsBackToTheBuiltInClasses) {
  eval("INITSOUND('none.dbf')");
  EXPECT_TRUE(logged("WARNING: none.dbf: File not found"));
  EXPECT_EQ(texts(slot(23)), builtin_sound_classes());
  EXPECT_EQ(slot(24).arrayLen(), builtin_sound_classes().size());

  make_table("other.dbf", {"NAME"}, {{"Kk"}});
  eval("INITSOUND(" + lit("other.dbf") + ")");
  EXPECT_TRUE(logged("WARNING: " + temp("other.dbf") + ": No SOUNDS field"));
  EXPECT_EQ(texts(slot(23)), builtin_sound_classes());

  write("broken.dbf", "not a table at all");
  eval("INITSOUND(" + lit("broken.dbf") + ")");
  EXPECT_TRUE(logged("WARNING: " + temp("broken.dbf") + ": "));
  EXPECT_EQ(texts(slot(23)), builtin_sound_classes());
}

TEST_F(SoundTest, PressCollapsesBlanksAndMarksHyphens) {
  EXPECT_EQ(press("a   b- c  "), "a b\xFF c ");
  EXPECT_EQ(eval("PRESS('x -  y')").asString(), "x \xFF y");
}

// Rows of a rule table: CLASSES, DEFINITION, RULES, CONDITION.
std::vector<std::vector<std::string>> rule_rows(std::initializer_list<std::vector<std::string>> rows) { return rows; }

TEST_F(SoundTest, RulesRewriteInTheirContexts) {
  struct RuleCase {
    std::string rule, condition, word, result;
  };
  const RuleCase cases[] = {
      {"a > e", ";#", "mama", "mame"},                // word-final only
      {"a > e", ";#", "mama papa", "mame pape"},      // every word
      {"a > e", "", "mama", "meme"},
      {"a>e", "m;", "mama amam", "meme amem"},        // right after m
      {"a > e", "x,m;", "xama", "xeme"},              // one of the items
      {"s > h", "i<;", "isas", "ihah"},               // anywhere before
      {"s > h", "i<;", "sais", "saih"},
      {"t > d", ";>u", "tatu tat", "dadu tat"},       // anywhere after
      {"@h > @", "", "hah", "ah"},                    // at a word start
      {"p,t,k > b", "", "ptk", "bbb"},                // one to-item for all
      {"p,t > b,d", "", "pt", "bd"},
      {"p,t,k > b,d", "", "ptk", "bdk"},              // k has no to-item
      {"x > \"\"", "", "axa", "aa"},                  // quotes give the empty text
      {"a > \" \"", "", "bab", "b b"},
      {"aa > a", "", "aaaa", "aa"},                   // scanning goes on behind a change
  };
  for (const RuleCase& c : cases) {
    const std::vector<SoundRule> rules = parse_sound_rules(rule_rows({{"", "", c.rule, c.condition}}));
    EXPECT_EQ(apply_sound_rules(c.word, rules), c.result) << c.rule << " / " << c.condition << " / " << c.word;
  }
  // Class names between blanks stand for their definitions, in rules and
  // conditions; rules apply in order, each to the result of the last.
  const std::vector<SoundRule> rules = parse_sound_rules(rule_rows({
      {"V", "a,e,i,o,u", "", ""},
      {"C", "p,t,k", "", ""},
      {"", "", "a > e", ";#"},
      {"", "", "C > b,d,g", "V ; V"},
  }));
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_EQ(apply_sound_rules("pata", rules), "pade");
  EXPECT_EQ(apply_sound_rules("akapa", rules), "agabe");
}

TEST_F(SoundTest, ChangeReadsTheRuleTable) {
  make_table("rules.dbf", {"CLASSES", "DEFINITION", "RULES", "CONDITION"},
             {{"V", "a,e,i,o,u", "", ""}, {"C", "p,t,k", "", ""}, {"", "", "a > e", ";#"}, {"", "", "C > b,d,g", "V;V"}});
  make_table("other.dbf", {"CLASSES", "DEFINITION", "RULES", "CONDITION"}, {{"", "", "p > f", ""}});
  EXPECT_EQ(eval("CHANGE('pata mama', " + lit("rules.dbf") + ")").asString(), "pade mame");
  EXPECT_EQ(eval("CHANGE('papa')").asString(), "pabe");  // the rules stay loaded
  EXPECT_EQ(eval("SELECT()").asInt(), 1);
  EXPECT_FALSE(eval("USED()").asLogical());
  // Another file is read when named.
  EXPECT_EQ(eval("CHANGE('papa', " + lit("other.dbf") + ")").asString(), "fafa");
  // The third argument reads the file again.
  make_table("other.dbf", {"CLASSES", "DEFINITION", "RULES", "CONDITION"}, {{"", "", "p > v", ""}});
  EXPECT_EQ(eval("CHANGE('papa', " + lit("other.dbf") + ")").asString(), "fafa");
  EXPECT_EQ(eval("CHANGE('papa', " + lit("other.dbf") + ", .T.)").asString(), "vava");
  // A file that cannot be read leaves the word as it is.
  EXPECT_EQ(eval("CHANGE(' papa  ', " + lit("none.dbf") + ")").asString(), " papa  ");
  EXPECT_TRUE(logged("WARNING: " + temp("none.dbf")));
  EXPECT_EQ(eval("CHANGE('', " + lit("rules.dbf") + ")").asString(), "");
}

}  // namespace
}  // namespace lexmere::text::testing
