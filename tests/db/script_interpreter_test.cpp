// INTER: control structures interpreted line by line, comments, the
// private condition variables, the structural errors with their texts and
// line numbers, run-time errors, and the table closed at the end.
#include "assist_test_env.h"
#include "db/script_interpreter.h"
#include "runtime/core/memvar.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class Inter : public AssistTest {
 protected:
  // Releases the public variables the tests declare, so none carries over into the next test.
  void TearDown() override {
    for (const char* v : {"I", "R", "W", "N", "IFX"}) xb::memvar::release(v);
    AssistTest::TearDown();
  }
  // Runs the lines as a script; answers whether it ran to its end.
  bool run(const std::vector<std::string>& lines) {
    std::string text;
    // Ends each line with CR LF.
    for (const std::string& l : lines) text += l + "\r\n";
    writeFile("script.prg", text);
    // Clearing the shown messages means stopMessage sees only this run's.
    host_.shown.clear();
    // The name has no extension; INTER adds .prg.
    return db::run_script(path("script"));
  }
  // The message the script stopped with ("" when none).
  std::string stopMessage() const { return host_.shown.empty() ? std::string() : host_.shown.back().text; }
  static void makePublic(const char* name, Item value) { xb::memvar::declarePublic(name)->value = std::move(value); }
  static Item var(const char* name) { return xb::memvar::get(name); }
};

// LOOP goes back to the condition before R := 'never' is reached. The && comment is dropped, and a
// lowercase r names the same variable R.
TEST_F(Inter, LoopsBranchesAndComments) {
  makePublic("I", xb::num(0));
  makePublic("R", xb::str(""));
  ASSERT_TRUE(run({"* counting", "DO WHILE I < 3", "  I := I + 1  && one more", "  LOOP", "  R := 'never'",
                   "ENDDO", "r := r + 'done'"}));
  EXPECT_EQ(var("I").asInt(), 3);
  EXPECT_EQ(var("R").asString(), "done");

  // EXIT inside an IF leaves the loop, whatever the loop's condition says.
  ASSERT_TRUE(run({"I := 0", "do while .T.", "  i := i + 1", "  if i >= 2", "    exit", "  endif", "enddo",
                   "R := 'x' && a string with && inside: 'a && b'"}));
  // EXIT leaves the loop on the second pass even though its condition is always .T.
  EXPECT_EQ(var("I").asInt(), 2);
  EXPECT_EQ(var("R").asString(), "x");
  ASSERT_TRUE(run({"R := 'a && b'"}));
  EXPECT_EQ(var("R").asString(), "a && b") << "&& inside quotes is no comment";

  ASSERT_TRUE(run({"I := 5", "IF I > 9", "  R := 'big'", "ELSE", "  R := 'small'", "ENDIF"}));
  EXPECT_EQ(var("R").asString(), "small");
  ASSERT_TRUE(run({"IF I > 1", "  R := 'big'", "ELSE", "  R := 'small'", "ENDIF"}));
  EXPECT_EQ(var("R").asString(), "big");
}

// A script edited on two systems ends each line at its own line end: a
// statement after a lone CR or LF is not joined to the line before it,
// where a comment would swallow it.
TEST_F(Inter, EachLineEndsAtItsOwnLineEnd) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a lone CR after a comment line", "I := 1\r\n* note\rI := I + 4\r\nR := 'end'\r\n"},
      {"a lone LF after an && comment", "I := 1\r\nR := 'x' && set R\nI := I + 4\r\nR := 'end'\r\n"},
      {"LF line ends", "I := 1\nI := I + 4\nR := 'end'"},
      {"CR line ends", "I := 1\rI := I + 4\rR := 'end'\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makePublic("I", xb::num(0));
    makePublic("R", xb::str(""));
    writeFile("mixed.prg", c.text);
    // This time the path already carries its .prg extension.
    ASSERT_TRUE(db::run_script(path("mixed.prg")));
    EXPECT_EQ(var("I").asInt(), 5);
    EXPECT_EQ(var("R").asString(), "end");
  }
}

TEST_F(Inter, ALoopThatNeverStartsTestsItsConditionOnce) {
  makePublic("I", xb::num(0));
  ASSERT_TRUE(run({"DO WHILE (I := I + 1) > 5", "  I := 100", "ENDDO"}));
  EXPECT_EQ(var("I").asInt(), 1);
}

TEST_F(Inter, CaseBranchesAndNestedCasesSkippedWhole) {
  makePublic("R", xb::str(""));
  makePublic("I", xb::num(2));
  // The nested DO CASE sits in a false branch and is skipped whole, so its ENDCASE does not close
  // the outer one. Only the first true CASE runs: "two", not "positive".
  ASSERT_TRUE(run({"DO CASE", "CASE I == 1", "  DO CASE", "  CASE .T.", "    R := R + 'inner'", "  OTHERWISE",
                   "    R := R + 'inner-other'", "  ENDCASE", "CASE I == 2", "  R := R + 'two'", "CASE I > 0",
                   "  R := R + 'positive'", "OTHERWISE", "  R := R + 'other'", "ENDCASE", "R := R + '.'"}));
  EXPECT_EQ(var("R").asString(), "two.");
  makePublic("I", xb::num(7));
  // With no CASE true, OTHERWISE runs.
  ASSERT_TRUE(run({"R := ''", "DO CASE", "CASE I == 1", "R := 'one'", "OTHERWISE", "R := 'other'", "ENDCASE"}));
  EXPECT_EQ(var("R").asString(), "other");
}

TEST_F(Inter, KeywordsAreWholeWords) {
  makePublic("IFX", xb::num(0));
  makePublic("R", xb::str(""));
  // IFX and ENDIFFY only start with keywords, so they are plain assignments.
  ASSERT_TRUE(run({"IFX := 1", "ENDIFFY := 2", "R := 'ok'"}));
  EXPECT_EQ(var("IFX").asInt(), 1);
  // Keywords match in any case: "Return" stops the script before IFX := 4.
  ASSERT_TRUE(run({"IFX := 3", "Return", "IFX := 4"}));
  EXPECT_EQ(var("IFX").asInt(), 3) << "RETURN ends the script";
}

TEST_F(Inter, ConditionVariablesFollowTheInnermostStructures) {
  makePublic("W", xb::str(""));
  makePublic("I", xb::num(0));
  // WCOND, ICOND and CCOND hold the condition text of the innermost DO WHILE, IF and CASE, and
  // B_TEST_VAR holds the text of the line being run; outside every loop, WCOND reads .T.
  ASSERT_TRUE(run({"DO WHILE I < 1", "  I := I + 1", "  IF I > 0", "    DO CASE", "    CASE I == 1",
                   "      W := WCOND + '|' + ICOND + '|' + CCOND + '|' + B_TEST_VAR", "    ENDCASE", "  ENDIF",
                   "ENDDO", "W := W + '|' + WCOND"}));
  EXPECT_EQ(var("W").asString(), "I < 1|I > 0|I == 1|W := WCOND + '|' + ICOND + '|' + CCOND + '|' + B_TEST_VAR|.T.");
  EXPECT_FALSE(xb::memvar::exists("WCOND")) << "the script's private variables end with it";
}

TEST_F(Inter, StructuralErrorsGiveTheirTextAndLine) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {{"DO WHILE .F.", "x := 1"}, "DO WHILE without ENDDO: (line 0) :"},
      {{"x := 1", "EXIT"}, "EXIT without DO WHILE: (line 1) :"},
      {{"DO WHILE .T.", "EXIT"}, "EXIT without ENDDO: (line 1) :"},
      {{"LOOP"}, "LOOP without DO WHILE: (line 0) :"},
      {{"IF .F.", "x := 1"}, "IF without ENDIF: (line 0) :"},
      {{"ENDDO"}, "ENDDO without DO WHILE: (line 0) :"},
      {{"* comment", "ENDIF"}, "ENDIF without IF: (line 1) :"},
      {{"ENDCASE"}, "ENDCASE without DO CASE: (line 0) :"},
      {{"ELSE"}, "ELSE without IF: (line 0) :"},
      {{"IF .T.", "ELSE", "x := 1"}, "ELSE without ENDIF: (line 1) :"},
      {{"CASE .T."}, "CASE/OTHERWISE without DO CASE: (line 1) :"},
      {{"DO CASE", "CASE .T.", "OTHERWISE"}, "CASE/OTHERWISE without ENDCASE: (line 2) :"},
      {{"x := 1", "IF .F.", "DO WHILE .T.", "ENDIF"}, "Unclosed control structures (line 1) :"},
      {{"DO WHILE .T.", "IF .T.", "ENDDO"}, "Unclosed control structures (line 2) :"},
  };
  // Each script is malformed, and run returns false with the message the case expects.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(run(c.lines));
    EXPECT_EQ(stopMessage(), c.message);
    // ERROR_MESS holds the message up to " (line ", without the line part.
    EXPECT_EQ(var("ERROR_MESS").asString(), c.message.substr(0, c.message.find(" (line ")));
  }
}

TEST_F(Inter, NestingDeeperThanTheStacksIsAStructuralError) {
  std::vector<std::string> lines(99, "IF .T.");
  lines.insert(lines.end(), 99, "ENDIF");
  EXPECT_TRUE(run(lines)) << "99 levels fit";
  for (const char* open : {"IF .T.", "DO WHILE .T.", "DO CASE"}) {
    SCOPED_TRACE(open);
    EXPECT_FALSE(run(std::vector<std::string>(120, open)));
    EXPECT_EQ(stopMessage(), "Control structures nested too deeply: (line 99) :");
  }
}

TEST_F(Inter, ARunTimeErrorStopsBeforeTheNextLine) {
  makePublic("R", xb::str("before"));
  EXPECT_FALSE(run({"R := 1 / 'a'", "R := 'after'"}));
  EXPECT_EQ(var("R").asString(), "before");
  std::string msg = stopMessage();
  EXPECT_EQ(msg.substr(msg.size() - 11), " (line 1) :");
  EXPECT_EQ(msg.rfind("Argument error", 0), 0u) << msg;

  // A condition that is not logical is a run-time error on the IF's line, numbered 2 here.
  EXPECT_FALSE(run({"x := 1", "IF 'text'", "ENDIF"}));
  EXPECT_EQ(stopMessage().rfind("Argument error: conditional", 0), 0u) << stopMessage();
  EXPECT_EQ(stopMessage().substr(stopMessage().size() - 11), " (line 2) :");
}

TEST_F(Inter, EscapeStopsTheScript) {
  makePublic("I", xb::num(0));
  xb::Registry::global().add("CTRLBREAK", [](xb::Args&) { return xb::lgc(xb::memvar::get("I").asInt() >= 2); });
  EXPECT_FALSE(run({"DO WHILE .T.", "I := I + 1", "ENDDO"}));
  EXPECT_EQ(stopMessage(), "Escape pressed: (line 2) :");
  // Puts back a CTRLBREAK that always answers false, so later scripts are not stopped.
  xb::Registry::global().add("CTRLBREAK", [](xb::Args&) { return xb::lgc(false); });
}

TEST_F(Inter, TheScriptNameGetsPrgAndTheTableIsClosedAtTheEnd) {
  makeTable("t.dbf", "A,C,5:", {{xb::str("one")}});
  writeFile("Job.PRG", "R := 'ran'\r\n");
  makePublic("R", xb::str(""));
  // The lowercase name "job" still runs Job.PRG, INTER returns NIL, and the table left open is
  // closed.
  EXPECT_EQ(call("INTER", {xb::str(path("job"))}).type(), xb::Type::Nil);
  EXPECT_EQ(var("R").asString(), "ran");
  EXPECT_EQ(areas().currentArea(), nullptr) << "the current table is closed";

  // A script file that cannot be found raises an open error instead of returning false.
  xb::Ref<xb::ErrorObj> e = errorOf([&] { db::run_script(path("missing")); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, xb::EG_OPEN);
}

}  // namespace
}  // namespace lexmere::dbtest
