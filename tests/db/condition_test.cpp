// The condition language: how typed conditions, any() and ";;" are
// rewritten, and which records the rewritten conditions select; the key
// mode, the way back to the user's form, literals, GOOD and FINDFIELD.
#include "assist_test_env.h"
#include "db/condition.h"
#include "db/operation_errors.h"
#include "runtime/core/memvar.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

// The field numbers are NUMBER 1, WORD 2, MEAN 3 and NUM 4, hence LXFIELDGET(2) and LXFIELDGET(3)
// below. An 'x' appears in WORD and MEAN of record 3 and in MEAN of record 4.
class Condition : public AssistTest {
 protected:
  void SetUp() override {
    AssistTest::SetUp();
    makeTable("words.dbf", "NUMBER,N,5:WORD,C,20:MEAN,V,6:NUM,N,5:",
              {{xb::num(1), xb::str("cat"), xb::str("a small animal"), xb::num(3)},
               {xb::num(2), xb::str("dog"), xb::str("cat's enemy"), xb::num(5)},
               {xb::num(3), xb::str("x"), xb::str("x"), xb::num(7)},
               {xb::num(4), xb::str("bird"), xb::str("x"), xb::num(2)}});
  }

  // The records of the table for which an expression is true.
  std::vector<int> selected(const std::string& expr) {
    // Each record is made current in turn while the expression is evaluated; the pointer is left
    // on the last record.
    std::vector<int> out;
    for (uint32_t r = 1; r <= area().recCount(); ++r) {
      area().goTo(r);
      if (eval(expr).asLogical()) out.push_back(static_cast<int>(r));
    }
    return out;
  }
};

TEST_F(Condition, RewritingAndTheRecordsSelected) {
  // In the rows below, the case with .Or. selects NUM > 2, which gives records 1 (3), 2 (5) and 3
  // (7) but not 4 (2). The any() case with NUM > 3 keeps only record 3 (NUM 7).
  struct Case {
    const char* what;
    char mode;  // 'P' PROCESSCONDITION, 'A' ANYPROC
    std::string input;
    std::string rewritten;
    std::vector<int> records;
  } cases[] = {
      {"text fields become LXFIELDGET, numeric ones stay", 'P', "WORD = 'x' .AND. NUM > 3",
       "LXFIELDGET(2) = 'x' .and. NUM > 3 ", {3}},
      {"a V field too, inside brackets of a call", 'P', "UPPER(MEAN) == 'X'", "UPPER(LXFIELDGET(3)) == 'X' ", {3, 4}},
      {"a field name in quotes stays", 'P', "'WORD' $ WORD", "'WORD' $ LXFIELDGET(2) ", {}},
      {"double quotes hold a single quote", 'P', "MEAN = \"cat's enemy\"", "LXFIELDGET(3) = \"cat's enemy\" ", {2}},
      {".T. and .F. keep their case, .Or. is lower-cased", 'P', "NUM > 2 .And. .t. .Or. .F.",
       "NUM > 2 .and. .t. .or. .F. ", {1, 2, 3}},
      {"a word before a line break stays", 'P', "WORD\r\n= 'cat'", "WORD  = 'cat' ", {1}},
      {"square brackets are rewritten like other text", 'P', "[WORD] $ MEAN", "[LXFIELDGET(2)] $ LXFIELDGET(3) ", {}},
      {".AND. inside a literal stays as written", 'P', "WORD = 'A.AND.B'", "LXFIELDGET(2) = 'A.AND.B' ", {}},
      {"alias references keep the name", 'P', "FIELD->WORD = 'cat' .or. M->WORD = 1", "FIELD->WORD = 'cat' .or. M->WORD = 1 ",
       {}},
      {"a font byte after a double quote goes", 'P', "WORD = \"\x01" "dog\"", "LXFIELDGET(2) = \"dog\" ", {2}},
      {"any(): some field equals", 'A', "any() = 'x'", "findfield([any() = 'x'], \"any()\", 1) > 0 ", {3, 4}},
      {"any() with field names inside", 'A', "any() = 'x' .and. NUM > 3",
       "findfield([any() = 'x' .and. NUM > 3], \"any()\", 1) > 0 ", {3}},
      {"any() with a ] in its condition", 'A', "any() $ ']x'",
       "findfield([any() $ ']+\"]\"+[x'], \"any()\", 1) > 0 ", {3, 4}},
  };
  // In the any() case with "]x", a ] would end the [ ] literal, so it is spliced in as "]" between
  // two bracket literals; records 3 and 4 still match, because 'x' $ ']x'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = c.mode == 'A' ? db::any_proc(c.input) : db::process_condition(c.input, false);
    EXPECT_EQ(out, c.rewritten);
    // Rows with M-> are skipped here because WORD is not yet a memory variable; they are checked
    // below once it exists.
    if (c.rewritten.find("M->") == std::string::npos) {
      EXPECT_EQ(selected(out), c.records);
    }
  }
  // M->WORD names a memory variable, not the field.
  xb::memvar::put("WORD", xb::num(1));
  // With the memory variable WORD set to 1, M->WORD = 1 holds on every record, so all four are
  // selected.
  EXPECT_EQ(selected(db::process_condition("FIELD->WORD = 'cat' .or. M->WORD = 1", false)), (std::vector<int>{1, 2, 3, 4}));
  xb::memvar::release("WORD");
}

TEST_F(Condition, NamesBeforeAnOpeningBracketStayFunctionNames) {
  // The first WORD is followed by "(" and stays a function name; the inner one is a field and is
  // rewritten.
  EXPECT_EQ(db::process_condition("WORD(WORD)", false), "WORD(LXFIELDGET(2)) ");
  // A name followed directly by a quote is not rewritten either.
  EXPECT_EQ(db::process_condition("WORD\"x\"", false), "WORD\"x\" ");
}

TEST_F(Condition, WithoutATableNothingIsRewritten) {
  // This closes the table, so there are no field names to rewrite; the trailing blank is still
  // added.
  call("LXUSE");
  EXPECT_EQ(db::process_condition("WORD = 'x'", false), "WORD = 'x' ");
}

// Every rewritten condition ends with a blank; a padded key keeps that blank
// inside its PADR wrapper, so the key expression ends with ")". The callers
// compare trimmed forms (BACKPROC trims; SEEK_IT reads the key up to its
// brackets), so both are safe for them.
TEST_F(Condition, KeyModePadsTextKeysToTheKeyWidth) {
  EXPECT_EQ(db::process_condition("WORD = 'x' .AND. NUM > 3", false).back(), ' ');
  EXPECT_EQ(db::process_condition("WORD", true), "PADR(LXFIELDGET(2) ,20)");
  EXPECT_EQ(str("PROCESSCONDITION", {xb::str("WORD"), xb::lgc(false)}), "PADR(LXFIELDGET(2) ,20)")
      << "any second argument turns the key mode on";
  EXPECT_EQ(db::process_condition("STR(NUM)+MEAN", true), "PADR(STR(NUM)+LXFIELDGET(3) ,20)");
  // NUM is numeric, so it gets only the trailing blank and no PADR wrapper.
  EXPECT_EQ(db::process_condition("NUM", true), "NUM ");
  EXPECT_EQ(db::process_condition("LEN(WORD)", true), "LEN(LXFIELDGET(2)) ") << "a numeric key is not padded";
  // A key that already has a padr() call is not wrapped a second time.
  EXPECT_EQ(db::process_condition("padr(WORD,5)", true), "padr(LXFIELDGET(2),5) ");
  // In key mode the \x01 byte stays, while the same condition outside key mode (in the table
  // above) loses it.
  EXPECT_EQ(db::process_condition("WORD = \"\x01" "dog\"", true), "LXFIELDGET(2) = \"\x01" "dog\" ")
      << "keys keep their font bytes";

  // Element 31 of a public CFG array sets the pad width; here 30 gives 30, and 4 is raised to 10.
  xb::Item cfg = xb::Item::array(35);
  cfg.elements()[30] = xb::num(30);
  xb::memvar::declarePublic("CFG")->value = cfg;
  EXPECT_EQ(db::process_condition("WORD", true), "PADR(LXFIELDGET(2) ,30)");
  cfg.elements()[30] = xb::num(4);
  EXPECT_EQ(db::process_condition("WORD", true), "PADR(LXFIELDGET(2) ,10)") << "never below 10";
  xb::memvar::release("CFG");
}

TEST_F(Condition, BackProcGivesTheUsersForm) {
  // The key form goes back to the bare field name: both the PADR wrapper and the trailing blank
  // are removed.
  EXPECT_EQ(db::back_proc(db::process_condition("WORD", true)), "WORD");
  // Lower-case lxfieldget is recognised too; field 3 becomes MEAN, and the trailing blank is
  // trimmed.
  EXPECT_EQ(db::back_proc("lxfieldget(3) = 'x' .and. NUM > 1 "), "MEAN = 'x' .and. NUM > 1");
  EXPECT_EQ(db::back_proc("LXFIELDGET(99) = 1"), "LXFIELDGET(99) = 1") << "no such field";
}

// The text is trimmed, then quoted with ' unless it contains '; with " if it does not contain ";
// with [ ] if it has no ]; otherwise it is split at each ' and joined with +. Empty text gives ''.
TEST_F(Condition, ProcDelimQuotesSoNoTextEndsItsLiteral) {
  struct Case {
    std::string text, literal;
  } cases[] = {{"  abc ", "'abc'"},
               {"it's", "\"it's\""},
               {"a\"b", "'a\"b'"},
               {"it's \"q\"", "[it's \"q\"]"},
               {"a'b\"c]", "'a'+\"'\"+'b\"c]'"},
               {"", "''"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(db::proc_delim(c.text), c.literal);
    std::string trimmed = c.text;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    // Evaluating the literal must give back exactly the trimmed text.
    EXPECT_EQ(eval(db::proc_delim(c.text)).asString(), trimmed);
  }
}

TEST_F(Condition, ColonProcBuildsTheSimilarityCallWithoutInjection) {
  // The terms on either side of ";;" are paired with getfield(2) and getfield(3) in a similar()
  // call.
  EXPECT_EQ(db::any_proc("cat ;; animal"), "similar(getfield(2),\"cat\",getfield(3),\"animal\") ");
  // An empty left term passes "" twice, and a true second argument appends .T.
  EXPECT_EQ(db::colon_proc(";; animal", true), "similar(\"\",\"\",getfield(3),\"animal\",.T.)");
  // A quote in the user's text can neither break nor extend the call.
  std::string hostile = "x\") .or. FERASE(\"f\") .or. (\"";
  std::string call = db::colon_proc(hostile + " ;; y'\"", false);
  // SIMILAR is replaced by a function that returns its first four arguments, so evaluating the
  // call shows exactly which strings reached it.
  xb::Registry::global().add("SIMILAR", [](xb::Args& a) {
    return xb::Item::array({a[0], a[1], a[2], a[3]});
  });
  xb::Item args = eval(db::process_condition(call, false));
  ASSERT_EQ(args.arrayLen(), 4u) << call;
  EXPECT_EQ(args.elements()[1].asString(), hostile);
  EXPECT_EQ(args.elements()[3].asString(), "y'\"");
}

TEST_F(Condition, GoodAdvTypeAndFindField) {
  EXPECT_TRUE(db::good_condition("WORD = 'x'"));
  EXPECT_TRUE(db::good_condition("any() = 'x'"));
  // An unknown name still gives a good condition (the message names type U); a broken expression
  // (UE) does not, and neither does a numeric one.
  EXPECT_TRUE(db::good_condition("UNKNOWNNAME = 1")) << "U";
  EXPECT_FALSE(db::good_condition("WORD +")) << "UE";
  EXPECT_FALSE(db::good_condition("NUM"));
  EXPECT_EQ(db::adv_type("1 +"), "UE");
  EXPECT_EQ(db::adv_type("NUM"), "N");
  EXPECT_EQ(db::adv_type("1/'a'"), "UE");

  // find_field gives the number of the first field, counting from its third argument, for which
  // the condition holds. Record 4 has MEAN 'x', giving 3; record 3 has WORD 'x', giving 2, or 3
  // when counting starts at field 3; record 1 has no 'x', giving 0.
  area().goTo(4);
  EXPECT_EQ(db::find_field("any() = 'x'", "any()", 1), 3);
  area().goTo(3);
  EXPECT_EQ(db::find_field("any() = 'x'", "any()", 1), 2);
  EXPECT_EQ(db::find_field("any() = 'x'", "any()", 3), 3);
  area().goTo(1);
  EXPECT_EQ(db::find_field("any() = 'x'", "any()", 1), 0);
  EXPECT_FALSE(db::errors_suppressed()) << "the former setting is back";

  // The condition may be a stored filter: what it calls must not change
  // anything.
  writeFile("keep.txt", "x");
  area().goTo(3);
  // Field 2 of record 3 is 'x', yet the result is 0 and keep.txt remains afterwards.
  EXPECT_EQ(db::find_field("any() = 'x' .and. FERASE(" + lit("keep.txt") + ") = 0", "any()", 1), 0);
  EXPECT_TRUE(exists("keep.txt"));
}

TEST_F(Condition, SupprErrAndCheckError) {
  // SUPPRERR answers the setting it replaces; without an argument it only reads the current
  // setting.
  EXPECT_FALSE(call("SUPPRERR", {xb::lgc(true)}).asLogical()) << "answers the former setting";
  EXPECT_TRUE(call("SUPPRERR").asLogical());
  EXPECT_TRUE(call("SUPPRERR", {xb::lgc(false)}).asLogical());
  EXPECT_FALSE(db::errors_suppressed());

  // The error block that was in place before is restored at the end of the scope, so the handler
  // installed by ERRORSYS stays within this test.
  xb::ErrorBlockScope restore{xb::errorBlock()};
  call("ERRORSYS");
  EXPECT_EQ(eval("1 / 0").asInt(), 0) << "the handler's answer";
  EXPECT_FALSE(call("CHECKERROR").asLogical()) << "without the window system";
  // This raises an error for CHECKERROR to report once the host says the window system is present.
  eval("1 / 0");
  host_.gui = true;
  EXPECT_TRUE(call("CHECKERROR").asLogical());
  EXPECT_FALSE(call("CHECKERROR").asLogical()) << "reading clears it";
}

}  // namespace
}  // namespace lexmere::dbtest
