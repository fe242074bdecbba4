// The dialect's expressions as lxrun evaluates and prints them: each case
// runs its expressions in one lxrun process (state carries over) and
// compares what the last one printed.
#include <gtest/gtest.h>

#include "lxrun_process.h"

namespace {

// An error handler that substitutes genCode * 10000 + subCode, so the
// result shows which error the operation raised.
const char* kCodes = "ERRORBLOCK({|e| e:genCode * 10000 + e:subCode})";

// One table row: its expressions run in order in a single lxrun process, so assignments and SET()
// calls in earlier ones carry into later ones, and printed must equal the final output line
// exactly, leading padding included.
struct Case {
  std::vector<std::string> exprs;
  const char* printed;
};

// Rows are checked with EXPECT, not ASSERT, so one wrong row is reported and the remaining rows
// still run.
void runTable(const std::vector<Case>& cases) {
  // If the lxrun binary is missing or not executable, the table is skipped rather than failed;
  // GTEST_SKIP returns only from this helper, and no calling test has anything after runTable.
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  for (const Case& c : cases) {
    lxtest::LxrunResult r = lxtest::evalWithLxrun(c.exprs);
    std::string shown;
    // Lists the row's expressions, one "-e" line each, only for the failure messages.
    for (const std::string& e : c.exprs) shown += "  -e " + e + "\n";
    // A nonzero status means an error went unhandled (UncaughtErrorEndsTheRun expects 1), which is
    // why rows that provoke errors install an ERRORBLOCK handler as their first expression.
    EXPECT_EQ(r.status, 0) << shown << r.err;
    // Only the last line is compared, so values printed by setup expressions (assignments print
    // too, see EachResultOnItsOwnLine) do not matter.
    EXPECT_EQ(lxtest::lastLine(r.out), c.printed) << shown;
  }
}

TEST(Conformance, NumbersAndTheirPrintedForm) {
  // In these rows, ** and ^ print two decimals even for whole results ("2**3" gives 8.00), and
  // division prints decimals only when the quotient is not whole ("10/2" gives 5, "1/3" gives
  // 0.33). "-2 ** 2" giving 4.00 shows unary minus binding first, and "2 ** 3 ** 2" giving 64.00
  // shows left-to-right grouping: (2**3)**2.
  runTable({
      {{"5"}, "         5"},
      {{"-5"}, "        -5"},
      {{"1.5"}, "         1.5"},
      {{"1.50"}, "         1.50"},
      {{"-1.5"}, "        -1.5"},
      {{"12345678901"}, " 12345678901"},
      // Integers stay integers while they fit 64 bits.
      {{"1234567890123456789 % 10"}, "         9"},
      {{"9223372036854775807 % 10"}, "         7"},
      {{"0x1F"}, "        31"},
      {{"1/3"}, "         0.33"},
      {{"10/2"}, "         5"},
      {{"2**3"}, "         8.00"},
      {{"2^10"}, "      1024.00"},
      {{"7 % 3"}, "         1"},
      {{"-5 % 3"}, "        -2"},
      {{"5.5 % 2"}, "         1.50"},
      {{"1.25 * 2"}, "         2.50"},
      {{"1.5 * 1.25"}, "         1.875"},
      {{"1.5 + 1.25"}, "         2.75"},
      {{"0.1 + 0.2"}, "         0.3"},
      {{"3 - 5"}, "        -2"},
      {{"2 + 3 * 4"}, "        14"},
      {{"(2 + 3) * 4"}, "        20"},
      {{"-2 ** 2"}, "         4.00"},
      {{"2 ** 3 ** 2"}, "        64.00"},
      {{"SET(3, 4)", "1/3"}, "         0.3333"},
      {{"9223372036854775807 + 1 > 0"}, ".T."},
      {{"x := 7", "x * 2 + 1 > 10 .AND. \"na\" $ \"banana\""}, ".T."},
  });
}

TEST(Conformance, ComparisonsUnderSetExact) {
  // With SET(1) off, "=" compares only as far as the right operand's length, so "abc" = "ab" and
  // "abc" = "" are true while "ab" = "abc" is false; "==" compares whole strings. With SET(1,
  // .T.), "=" ignores trailing spaces only. "B" < "a" shows byte order, not case folding.
  runTable({
      {{"\"abc\" = \"ab\""}, ".T."},
      {{"\"abc\" = \"\""}, ".T."},
      {{"\"ab\" = \"abc\""}, ".F."},
      {{"\"abc\" == \"ab\""}, ".F."},
      {{"\"abc\" == \"abc\""}, ".T."},
      {{"\"abc\" != \"ab\""}, ".F."},
      {{"\"abc\" <> \"abd\""}, ".T."},
      {{"\"abc\" # \"abc\""}, ".F."},
      {{"\"abc\" <= \"ab\""}, ".T."},
      {{"\"ab\" < \"abc\""}, ".T."},
      {{"\"B\" < \"a\""}, ".T."},
      {{"\"\xC3\" > \"z\""}, ".T."},
      {{"SET(1, .T.)", "\"abc\" = \"ab\""}, ".F."},
      {{"SET(1, .T.)", "\"abc\" = \"abc  \""}, ".T."},
      {{"SET(1, .T.)", "\"abc\" == \"abc  \""}, ".F."},
      {{"SET(1, .T.)", "\"abc\" <= \"ab\""}, ".F."},
      {{"SET(1, \"ON\")", "SET(1)"}, ".T."},
      {{"1 = 1.0"}, ".T."},
      {{"2 >= 2"}, ".T."},
      {{"0d20240101 < 0d20240102"}, ".T."},
      {{".F. < .T."}, ".T."},
      {{"NIL == NIL"}, ".T."},
      {{"NIL = 1"}, ".F."},
      {{"1 != NIL"}, ".T."},
      {{"{} == {}"}, ".F."},
      {{"a := {}", "a == a"}, ".T."},
  });
}

TEST(Conformance, StringsAndDates) {
  // "-" joins strings moving the left one's trailing spaces to the end: "ab  " - "cd" gives "abcd
  // ". Date minus date is a day count (Jan 31 minus Jan 1 is 30), and 0d20240301 - 1 lands on Feb
  // 29 of the leap year. The HB_VALTOEXP row checks that a string holding NUL, CR, quotes, a
  // backslash and a bracket survives being turned into source text and macro-evaluated back.
  runTable({
      {{"\"ab  \" - \"cd\""}, "abcd  "},
      {{"\"a\" + \"b\""}, "ab"},
      {{"\"\" $ \"abc\""}, ".F."},
      {{"\"bc\" $ \"abc\""}, ".T."},
      {{"'single'"}, "single"},
      {{"[brackets]"}, "brackets"},
      {{"\"\""}, ""},
      {{"0d20240131"}, "01/31/24"},
      {{"{^ 2024/01/31}"}, "01/31/24"},
      {{"{^ 2024/01/31} - 0d20240101"}, "        30"},
      {{"0d20240131 + 1"}, "02/01/24"},
      {{"1 + 0d20240131"}, "02/01/24"},
      {{"0d20240301 - 1"}, "02/29/24"},
      {{"d := 0d20240229", "d++", "d"}, "03/01/24"},
      {{"0d00000000"}, "  /  /  "},
      {{"s := \"a\" + CHR(0) + CHR(13) + '\"' + \"\\\\]'\"", "&(HB_VALTOEXP(s)) == s"}, ".T."},
      {{"e\"\\x41\\101\\t\\\"\" == \"AA\" + CHR(9) + '\"'"}, ".T."},
  });
}

TEST(Conformance, StringIndexing) {
  // Indexes start at 1 and negatives count from the end (-1 is "c", -3 is "a"); 0, 4 and -4 all
  // give 21132, which by kCodes' formula is genCode 2, subCode 1132. A store takes a one-character
  // string or a number (65 stores "A"). In the s[9] row the handler prints subCode 1133 and the
  // assignment's value "z" follows on the same line.
  runTable({
      {{"\"abc\"[1]"}, "a"},
      {{"\"abc\"[-1]"}, "c"},
      {{"\"abc\"[-3]"}, "a"},
      {{kCodes, "\"abc\"[4]"}, "     21132"},
      {{kCodes, "\"abc\"[0]"}, "     21132"},
      {{kCodes, "\"abc\"[-4]"}, "     21132"},
      {{"s := \"abc\"", "s[2] := \"X\"", "s"}, "aXc"},
      {{"s := \"abc\"", "s[-1] := 65", "s"}, "abA"},
      {{"s := \"abc\"", "s[1] += \"\"", "s"}, "abc"},
      {{"ERRORBLOCK({|e| QQOUT(e:subCode), .F.})", "s := \"abc\"", "s[9] := \"z\""}, "      1133z"},
      // A place holds one character: a longer text is refused whole.
      {{"ERRORBLOCK({|e| QQOUT(e:genCode * 10000 + e:subCode), .F.})", "s := \"abc\"", "s[1] := \"XY\""},
       "     11069XY"},
      {{"ERRORBLOCK({|e| .F.})", "s := \"abc\"", "s[1] := \"XY\"", "s"}, "abc"},
  });
}

TEST(Conformance, ArraysAndHashes) {
  // "a[2, 2]" reads the same element as "a[2][2]". "b := a" shares the array, so b[1] := 9 changes
  // a[1]. Reading a missing hash key gives the same code as an out-of-range array index, while
  // assigning one adds the key; "$" on a hash tests for a key.
  runTable({
      {{"a := {1, {2, 3}}", "a[2][1]"}, "         2"},
      {{"a := {1, {2, 3}}", "a[2, 2]"}, "         3"},
      {{"a := {1, {2, 3}}", "a[2, 2] += 10", "a[2][2]"}, "        13"},
      {{"{1, , 3}[2]"}, "NIL"},
      {{kCodes, "{1, 2}[3]"}, "     21132"},
      {{kCodes, "{1, 2}[\"x\"]"}, "     11068"},
      {{"a := {1}", "b := a", "b[1] := 9", "a[1]"}, "         9"},
      {{"h := {\"a\" => 1, \"b\" => 2}", "h[\"b\"]"}, "         2"},
      {{"h := {\"a\" => 1}", "h[\"c\"] := 3", "h[\"c\"]"}, "         3"},
      {{kCodes, "h := {\"a\" => 1}", "h[\"z\"]"}, "     21132"},
      {{"h := {\"a\" => 1}", "\"a\" $ h"}, ".T."},
      {{"{=>}"}, "{=>}"},
  });
}

TEST(Conformance, LogicAndAssignment) {
  // .AND./.OR. and IIF/IF skip the unneeded operand: NOSUCHFUNC() is never called, else its
  // unhandled error would end the run with status 1. "i++" yields the old value. In these rows /=,
  // %= and ^= print two decimals even for whole results (7 %= 4 gives 3.00), while -= and *= stay
  // integers.
  runTable({
      {{".t. .and. .F."}, ".F."},
      {{".T. .OR. NOSUCHFUNC()"}, ".T."},
      {{".F. .AND. NOSUCHFUNC()"}, ".F."},
      {{"!.T."}, ".F."},
      {{".NOT. 1 = 2"}, ".T."},
      {{".not. .y."}, ".F."},
      {{".N."}, ".F."},
      {{"IIF(.T., 1, NOSUCHFUNC())"}, "         1"},
      {{"IF(.F., NOSUCHFUNC(), \"no\")"}, "no"},
      {{"i := 1", "i++"}, "         1"},
      {{"i := 1", "i++", "i"}, "         2"},
      {{"i := 1", "++i"}, "         2"},
      {{"i := 1", "i += 5"}, "         6"},
      {{"i := 10", "i -= 1", "i *= 2"}, "        18"},
      {{"i := 7", "i /= 2"}, "         3.50"},
      {{"i := 7", "i %= 4"}, "         3.00"},
      {{"i := 2", "i ^= 3"}, "         8.00"},
      {{"i := 1", "i--", "i--", "i"}, "        -1"},
      {{"a := b := 4", "a + b"}, "         8"},
      {{"(x := 2, y := 3, x * y)"}, "         6"},
  });
}

TEST(Conformance, TypeOfText) {
  // TYPE gives "U" for undefined names, NIL and unknown functions, "UE" when the text fails to
  // compile or its evaluation errors (1 + 'a'), and "UI" for the QOUT and ERRORNEW calls;
  // "undefinedvar + 1" stays "U", not "UE".
  runTable({
      {{"TYPE(\"undefinedvar\")"}, "U"},
      {{"TYPE(\"1 +\")"}, "UE"},
      {{"TYPE(\"(\")"}, "UE"},
      {{"x := 1", "TYPE(\"x\")"}, "N"},
      {{"TYPE(\"'a'\")"}, "C"},
      {{"TYPE(\"{1}\")"}, "A"},
      {{"TYPE(\"{|| 1}\")"}, "B"},
      {{"TYPE(\"NIL\")"}, "U"},
      {{"TYPE(\".T.\")"}, "L"},
      {{"TYPE(\"0d20240101\")"}, "D"},
      {{"TYPE(\"{'a' => 1}\")"}, "H"},
      {{"TYPE(\"1 + 'a'\")"}, "UE"},
      {{"TYPE(\"NOSUCHFUNC()\")"}, "U"},
      {{"TYPE(\"undefinedvar + 1\")"}, "U"},
      {{"TYPE(\"QOUT('printed')\")"}, "UI"},
      {{"TYPE(\"ERRORNEW()\")"}, "UI"},
      {{"VALTYPE(1)"}, "N"},
      {{"VALTYPE(NIL)"}, "U"},
      {{"VALTYPE({|| 1})"}, "B"},
      {{"EMPTY(\"  \")"}, ".T."},
      {{"EMPTY(0)"}, ".T."},
      {{"EMPTY({1})"}, ".F."},
      {{"EMPTY(0d00000000)"}, ".T."},
  });
}

TEST(Conformance, CodeBlocks) {
  // A block yields its last expression, NIL when empty or when a parameter is not passed. The
  // counter row shows the inner block keeping n from EVAL(mk, 0): two EVALs raise it to 2. A
  // parameter named x hides the variable x, which stays 5.
  runTable({
      {{"EVAL({|a, b| a + b}, 2, 3)"}, "         5"},
      {{"EVAL({|| 1, 2, 3})"}, "         3"},
      {{"EVAL({||})"}, "NIL"},
      {{"EVAL({|a| a})"}, "NIL"},
      {{"b := {|x| {|| x * 10}}", "EVAL(EVAL(b, 4))"}, "        40"},
      {{"mk := {|n| {|| n := n + 1}}", "c := EVAL(mk, 0)", "EVAL(c)", "EVAL(c)"}, "         2"},
      {{"x := 5", "EVAL({|x| x * 2}, 7)"}, "        14"},
      {{"x := 5", "EVAL({|x| x * 2}, 7)", "x"}, "         5"},
      {{"{|x| x + 1}:eval(1)"}, "         2"},
      {{"cfg := {1, 2, 3}", "b := &(\"{|v| cfg[3] := v }\")", "EVAL(b, 9)", "cfg[3]"}, "         9"},
      {{"{|a, b| a + b}"}, "{||...}"},
  });
}

TEST(Conformance, Macros) {
  // A dot ends a macro name, so "&n. + 1" reads ab + 1, giving 6, and "&v.b" and "a&v" both build
  // the name ab. "&c := 9" assigns to the variable whose name c holds; "&(&x)" expands twice: x to
  // "y", y to "1+1". M-> and MEMVAR-> create a memory variable on assignment.
  runTable({
      {{"x := \"1+2\"", "&x"}, "         3"},
      {{"&(\"2*3\")"}, "         6"},
      {{"n := \"ab\"", "ab := 5", "&n"}, "         5"},
      {{"n := \"ab\"", "ab := 5", "&n. + 1"}, "         6"},
      {{"v := \"a\"", "ab := 7", "&v.b"}, "         7"},
      {{"v := \"b\"", "ab := 8", "a&v"}, "         8"},
      {{"c := \"zz\"", "&c := 9", "zz"}, "         9"},
      {{"c := \"zz\"", "zz := 1", "&c += 4"}, "         5"},
      {{"EVAL(&(\"{|| 42}\"))"}, "        42"},
      {{"f := \"EMPTY\"", "&f(0)"}, ".T."},
      {{"x := \"y\"", "y := \"1+1\"", "&(&x)"}, "         2"},
      {{"M->newpriv := 3", "newpriv"}, "         3"},
      {{"MEMVAR->q := 4", "M->q"}, "         4"},
  });
}

TEST(Conformance, MemoryVariableFunctions) {
  // __MVPUBLIC makes p1 with value .F.; after __MVRELEASE p1 still reads, as NIL. SET(1) defaults
  // to .F. and SET(3) to 2, matching the two decimals of "1/3" above; SET(1, .T.) returns the
  // previous value. PROCNAME() is empty at the top level.
  runTable({
      {{"__MVPUBLIC(\"p1\")", "p1"}, ".F."},
      {{"__MVPUT(\"p1\", 5)", "__MVGET(\"p1\")"}, "         5"},
      {{"__MVPRIVATE({\"p2\", \"p3\"})", "__MVEXIST(\"p3\")"}, ".T."},
      {{"__MVEXIST(\"nope\")"}, ".F."},
      {{"p1 := 5", "__MVRELEASE(\"p1\")", "p1"}, "NIL"},
      {{"SET(1)"}, ".F."},
      {{"SET(3)"}, "         2"},
      {{"SET(1, .T.)"}, ".F."},
      {{"PROCNAME()"}, ""},
  });
}

TEST(Conformance, ErrorCodesAndOperations) {
  // Under kCodes, 51340 is genCode 5, subCode 1340. In the .AND. row the handler prints the code
  // and returns .F., which prints right after it as "11066.F.". "10 ^ 308 * 10" raises nothing
  // that kCodes catches: the oversized result prints as asterisks. e:args[2] is the right operand,
  // 0.
  runTable({
      {{kCodes, "1/0"}, "     51340"},
      {{kCodes, "0/0"}, "     51340"},
      {{kCodes, "1 % 0"}, "     51341"},
      {{kCodes, "\"a\" + 1"}, "     11081"},
      {{kCodes, "\"a\" - 1"}, "     11082"},
      {{kCodes, "\"a\" * 1"}, "     11083"},
      {{kCodes, "\"a\" / 1"}, "     11084"},
      {{kCodes, "\"a\" % 1"}, "     11085"},
      {{kCodes, "-\"a\""}, "     11080"},
      {{kCodes, "\"a\" ^ 2"}, "     11088"},
      {{kCodes, "x := \"s\"", "++x"}, "     11086"},
      {{kCodes, "x := \"s\"", "x++", "x"}, "     11086"},
      {{kCodes, "x := .T.", "--x"}, "     11087"},
      {{kCodes, "1 == \"a\""}, "     11070"},
      {{kCodes, "1 = \"a\""}, "     11071"},
      {{kCodes, "1 != \"a\""}, "     11072"},
      {{kCodes, "1 < \"a\""}, "     11073"},
      {{kCodes, "1 <= \"a\""}, "     11074"},
      {{kCodes, "1 > \"a\""}, "     11075"},
      {{kCodes, "1 >= \"a\""}, "     11076"},
      {{kCodes, "!1"}, "     11077"},
      {{"ERRORBLOCK({|e| QQOUT(e:genCode * 10000 + e:subCode), .F.})", "1 .AND. .T."}, "     11066.F."},
      {{kCodes, ".T. .AND. 1"}, "     11078"},
      {{kCodes, "1 $ \"a\""}, "     11109"},
      {{kCodes, "undefinedvar"}, "    141003"},
      {{kCodes, "NOSUCHFUNC()"}, "    121001"},
      {{kCodes, "&(\"1 +\")"}, "     71449"},
      {{kCodes, "10 ^ 308 * 10"}, "***********************"},
      {{"ERRORBLOCK({|e| e:operation})", "1/0"}, "/"},
      {{"ERRORBLOCK({|e| e:operation})", "\"a\" + 1"}, "+"},
      {{"ERRORBLOCK({|e| e:operation})", "NOSUCHFUNC()"}, "NOSUCHFUNC"},
      {{"ERRORBLOCK({|e| e:operation})", "{1}[2]"}, "array access"},
      {{"ERRORBLOCK({|e| e:description})", "1/0"}, "Zero divisor"},
      {{"ERRORBLOCK({|e| e:description})", "\"a\" * 2"}, "Argument error"},
      {{"ERRORBLOCK({|e| e:description})", "{1}[2]"}, "Bound error"},
      {{"ERRORBLOCK({|e| e:subSystem})", "1/0"}, "BASE"},
      {{"ERRORBLOCK({|e| e:args[2]})", "7 / 0"}, "         0"},
  });
}

// With no table in use, the order and lock functions raise "Workarea not in
// use" (35/2001); the functions that only report answer as for an empty
// table.
TEST(Conformance, WorkAreaFunctionsWithNoTableInUse) {
  // Runs a call under a handler that keeps the error, then shows the error
  // (or "none" and the call's value).
  auto noTable = [](const char* call) -> std::vector<std::string> {
    // err starts NIL so the "none" branch runs when the call raised nothing; the handler keeps the
    // error and returns .F. so the run goes on. STR widths 2 and 5 give genCode 35, subCode 2001
    // as "35 2001".
    return {"err := NIL", "ERRORBLOCK({|e| err := e, .F.})", std::string("v := ") + call,
            "IIF(err == NIL, \"none \" + HB_VALTOEXP(v), STR(err:genCode, 2) + STR(err:subCode, 5) + "
            "\" \" + err:description + \":\" + err:operation)"};
  };
  // The reporting functions raise nothing: FIELDTYPE gives an empty string, INDEXORD and RECNO
  // give 0.
  runTable({
      {noTable("ORDNAME(1)"), "35 2001 Workarea not in use:ORDNAME"},
      {noTable("ORDSETFOCUS(1)"), "35 2001 Workarea not in use:ORDSETFOCUS"},
      {noTable("RLOCK()"), "35 2001 Workarea not in use:RLOCK"},
      {noTable("FLOCK()"), "35 2001 Workarea not in use:FLOCK"},
      {noTable("DBUNLOCK()"), "35 2001 Workarea not in use:DBUNLOCK"},
      {noTable("FIELDTYPE(1)"), "none \"\""},
      {noTable("INDEXORD()"), "none 0"},
      {noTable("RECNO()"), "none 0"},
  });
}

TEST(Conformance, RetryDefaultSubstitute) {
  // A handler's value replaces the operation's result, .F. included for 1/0. Returning .T.
  // retries: after the handler creates "late" as 41, the retry gives 42; e:tries counts attempts,
  // so the third gives 300. For a failed array store, .F. stores nothing; ".T.         2" is
  // canDefault printed before the assignment's value.
  runTable({
      // Substitute: the handler's value is the operation's result.
      {{"ERRORBLOCK({|e| 0})", "1/0"}, "         0"},
      {{"ERRORBLOCK({|e| \"x\"})", "\"a\" + 1"}, "x"},
      {{"ERRORBLOCK({|e| .F.})", "1/0"}, ".F."},
      {{"ERRORBLOCK({|e| e:canSubstitute})", "1/0"}, ".T."},
      // Retry: the handler makes the missing variable and asks again.
      {{"ERRORBLOCK({|e| __MVPUBLIC(\"late\"), __MVPUT(\"late\", 41), .T.})", "late + 1"}, "        42"},
      {{"ERRORBLOCK({|e| IIF(e:tries < 3, .T., e:tries * 100)})", "missing"}, "       300"},
      // Default: the failed assignment does nothing.
      {{"ERRORBLOCK({|e| .F.})", "a := {1}", "a[5] := 2", "a[1]"}, "         1"},
      {{"ERRORBLOCK({|e| QQOUT(e:canDefault), .F.})", "a := {1}", "a[5] := 2"}, ".T.         2"},
      // The previous block comes back from ERRORBLOCK.
      {{"b := {|e| 1}", "ERRORBLOCK(b)", "ERRORBLOCK({|e| 2}) == b"}, ".T."},
  });
}

TEST(Conformance, UncaughtErrorEndsTheRun) {
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  // The third expression must never run: the error in the second ends the process.
  lxtest::LxrunResult r = lxtest::evalWithLxrun({"1", "NOSUCHFUNC()", "2"});
  EXPECT_EQ(r.status, 1);
  // Only the first expression's value reaches stdout; the error report goes to stderr.
  EXPECT_EQ(r.out, "         1\n");
  EXPECT_NE(r.err.find("NOSUCHFUNC"), std::string::npos) << r.err;
}

// A runaway recursion is refused with the function being called, and the
// error handler still has room to show its box.
TEST(Conformance, CallsNestedTooDeeplyNameTheCallAndShowTheBox) {
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  // A block that EVALs itself with no handler installed recurses until the depth limit.
  lxtest::LxrunResult r = lxtest::evalWithLxrun({"f := {|| EVAL(f)}", "EVAL(f)"});
  EXPECT_EQ(r.status, 1);
  // The message names EVAL, the call being made when the limit was hit.
  EXPECT_NE(r.err.find("Lexmere4Win Error Message: Operation too complex: EVAL\n"),
            std::string::npos)
      << r.err.substr(0, 500);
}

TEST(Conformance, EachResultOnItsOwnLine) {
  if (access(LEXMERE_LXRUN, X_OK) != 0) GTEST_SKIP() << "lxrun is not built: " << LEXMERE_LXRUN;
  // Every expression prints its value on its own line, assignments too; the empty string prints as
  // an empty line.
  lxtest::LxrunResult r = lxtest::evalWithLxrun({"\"\"", "x := 2", "x + 1", ".T."});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\n         2\n         3\n.T.\n");
}

}  // namespace
