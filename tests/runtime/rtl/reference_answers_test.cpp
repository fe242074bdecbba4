// The dialect's reference answers: tests/fixtures/runtime/reference holds
// expressions (one a line) and, on the same line of expected.txt, what the
// dialect's reference run time printed for each. Every line is
// macro-evaluated on its own with the SETs at their defaults, under an error
// block that breaks; the value prints as QOut() prints it, an error as
// ERR:<genCode>:<subCode>:<description>:<operation>. In the printed text a
// backslash is written "\\", a line feed "\n" and a carriage return "\r".
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/core/callstack.h"
#include "runtime/core/display.h"
#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/sets.h"
#include "runtime/rtl/format.h"
#include "runtime/rtl/rtl.h"

namespace xb {
namespace {

// Lines where this run time answers differently on purpose (1-based line
// numbers of the fixture), each with its reason.
const std::map<int, const char*> kDeliberate = {
    {394, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {395, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {402, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {403, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {426, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {427, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {434, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {435, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {466, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {467, "PADx with an empty fill string pads with blanks, not NUL bytes"},
    {2516, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2549, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2559, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2569, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2570, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2580, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2591, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2601, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2602, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2612, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2623, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2633, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2634, "date arithmetic from an empty date or past the calendar gives the empty date, not a garbage date"},
    {2985, "a text can be indexed: s[i] is its i-th character"},
    {2986, "a text can be indexed: s[i] is its i-th character"},
    {3229, "a text can be indexed: s[i] is its i-th character"},
    {4126, "a text can be indexed: s[i] is its i-th character"},
    {3080, "QOut of an array or hash shows it as {...} or {=>}, not nothing"},
    {3288, "QOut of an array or hash shows it as {...} or {=>}, not nothing"},
    {3501, "QOut of an array or hash shows it as {...} or {=>}, not nothing"},
    {3590, "QOut of an array or hash shows it as {...} or {=>}, not nothing"},
};

// Further answers of the reference, beyond the fixture: expressions of the
// same harness with what the reference printed for each.
struct Answer {
  const char* expr;
  const char* printed;
};
const Answer kFurtherAnswers[] = {
    // Division and remainder of integers at run time have SET DECIMALS
    // decimals; only the compiler's own division of literals stays whole.
    {"YEAR(STOD(\"20240315\")) / 4", "       506.00"},
    {"VAL(\"12e\") / 4", "         3.00"},
    {"Eval({|n| n %= 4, n}, 10)", "         2.00"},
    {"Eval({|n| n % 3}, -7)", "        -1.00"},
    {"LEN(STR(Eval({|a, b| a / b}, 10, 5)))", "        13"},
    {"Eval({|o, r| o := SET(3, 0), r := Eval({|n| n / 4}, 10), SET(3, o), r})", "         3"},
    {"10 / 2", "         5"},
    {"(2 + 3) / 5", "         1"},
    {"-7 % 3", "        -1"},
    // An explicit delimiter, a blank too, keeps the empty tokens.
    {"HB_VALTOEXP(HB_ATOKENS(\"a  b\", \" \"))", "{\"a\", \"\", \"b\"}"},
    {"LEN(HB_ATOKENS(\"  a  b  \", \" \"))", "         7"},
    {"LEN(HB_ATOKENS(\"  a  b  \"))", "         2"},
    // Sixteen significant digits.
    {"STR(SQRT(2), 20, 16)", "  1.4142135623730950"},
    {"VAL(\"123456789.987654321\")", "123456789.987654300"},
    // Integers from 1,000,000,000 on are one column wider than their digits.
    {"STR(1234567890)", " 1234567890"},
    {"2147483647", " 2147483647"},
    {"999999999", " 999999999"},
    {"VAL(\"999999999999999999999\")", "********************"},
    // TRANSFORM without digit places follows SET FIXED; @E takes SET DATE's
    // separator.
    {"Eval({|o, p, r| o := SET(2, .T.), p := SET(3, 3), r := TRANSFORM(1.5 * 1.5, \"\"), SET(2, o), SET(3, p), r})",
     "         2.250"},
    // ... but a number with a width of its own keeps its decimals.
    {"Eval({|o, p, r| o := SET(2, .T.), p := SET(3, 1), r := TRANSFORM(VAL(\"1.25\"), \"\"), SET(2, o), SET(3, p), r})",
     "1.25"},
    {"Eval({|o, p, r| o := SET(2, .T.), p := SET(3, 5), r := TRANSFORM(VAL(\"1.25\"), \"\"), SET(2, o), SET(3, p), r})",
     "1.25"},
    {"Eval({|o, r| o := SET(4, \"dd.mm.yyyy\"), r := TRANSFORM(STOD(\"20071109\"), \"@E\"), SET(4, o), r})",
     "09.11.2007"},
    {"Eval({|o, r| o := SET(4, \"mm-dd-yy\"), r := TRANSFORM(STOD(\"20071109\"), \"@E\"), SET(4, o), r})", "09-11-07"},
    {"TRANSFORM(.T., \"@R L!\")", "T!"},
    {"TRANSFORM(.T., \"@Z\")", " "},
    // The short descriptions of the dialect; a new error object is empty.
    {"&(\"1 +\")", "ERR:7:1449:Syntax error:&"},
    {"HB_REGEXMATCH(\"(\", \"a\")", "ERR:1:3015:Argument error:HB_REGEXMATCH"},
    {"ERRORNEW():severity", "         0"},
    {"ERRORNEW():subSystem", ""},
    // Arguments.
    {"HB_STRFORMAT(\"%c|%d|[%s]\", 65, 3.9, 1)", "A|4|[]"},
    {"HB_HSCAN({\"a\" => 1})", "ERR:1:1123:Argument error:HB_HSCAN"},
    {"HB_HSET({=>}, \"k\")", "ERR:1:1123:Argument error:HB_HSET"},
    {"HB_HASH(NIL, 1)", "ERR:2:1133:Bound error:array assign"},
    {"HB_VALTOEXP(ASORT({\"a \", \"b\", \"a\"}))", "{\"a\", \"a \", \"b\"}"},
    {"HB_VALTOEXP(ASORT({3, 1, 2},,, {|x, y| IIF(x < y, 1, 0)}))", "{1, 2, 3}"},
    {"HB_AT(\"x\", \"the quick brown fox\", 1, -1)", "        19"},
    {"HB_RAT(\"o\", \"hello world\", -3)", "         8"},
    {"STR(1, NIL, 2)", "ERR:1:1099:Argument error:STR"},
    // A value half-way at the printed digits rounds up, though the double
    // stored for it lies just below.
    {"STR(9.995, 6, 2)", " 10.00"},
    {"STR(9.995, 19, 2)", "              10.00"},
    {"ROUND(9.995, 2)", "        10.00"},
    {"BIN2L(\"ABCD\")", "1145258561"},
    {"Eval({|x| x:nosuch := 1}, {1})", "ERR:16:1005:No exported variable:NOSUCH"},
    {"HB_STRFORMAT(\"%i\", 7)", "%i"},
    {"HB_REGEXMATCH(\"a\", 1)", "ERR:1:3014:Argument error:HB_REGEXMATCH"},
    {"STRTRAN(\"a\", \"a\", 1)", ""},
};

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string errorText(const Item& v) {
  auto* e = dynamic_cast<ErrorObj*>(v.asObject());
  if (!e) return "BREAK:" + display(v);
  return "ERR:" + std::to_string(e->genCode) + ":" + std::to_string(e->subCode) + ":" + e->description + ":" +
         e->operation;
}

class BreakingBlock final : public BlockObj {
 public:
  Item call(std::span<const Item> args) override { throw Break{args.empty() ? Item() : args[0]}; }
};

// What the reference's harness prints for one expression.
std::string answer(const std::string& expr) {
  sets() = Sets();
  CallScope frame("REFERENCE");  // privates the line makes die with it
  ErrorBlockScope breaking(Item::block(make<BreakingBlock>()));
  try {
    return escaped(display(macro::eval(expr)));
  } catch (const Break& b) {
    return escaped(errorText(b.value));
  } catch (const ErrorThrow& e) {
    return escaped(errorText(Item::object(Ref<ObjectObj>(e.error().get()))));
  }
}

void registerFunctions() {
  registerEvalFunctions();
  setDisplayFormatter(&displayString);
  registerRtl();
}

TEST(ReferenceAnswers, EveryExpressionPrintsWhatTheReferencePrints) {
  registerFunctions();
  std::string dir = std::string(LEXMERE_FIXTURES) + "/runtime/reference/";
  std::vector<std::string> exprs = readLines(dir + "expressions.txt");
  std::vector<std::string> expected = readLines(dir + "expected.txt");
  ASSERT_EQ(exprs.size(), expected.size());
  ASSERT_FALSE(exprs.empty());

  // LEXMERE_REFERENCE_REPORT=file writes every differing line there.
  const char* reportPath = std::getenv("LEXMERE_REFERENCE_REPORT");
  std::ofstream report;
  if (reportPath) report.open(reportPath, std::ios::binary);
  size_t agree = 0;
  for (size_t i = 0; i < exprs.size(); ++i) {
    int lineNo = static_cast<int>(i) + 1;
    std::string got = answer(exprs[i]);
    if (got == expected[i]) {
      ++agree;
      continue;
    }
    if (report.is_open())
      report << lineNo << "\t" << exprs[i] << "\n\twant: [" << expected[i] << "]\n\tgot:  [" << got << "]\n";
    if (!kDeliberate.count(lineNo))
      ADD_FAILURE() << "line " << lineNo << ": " << exprs[i] << "\n  reference: [" << expected[i]
                    << "]\n  this:      [" << got << "]";
  }
  sets() = Sets();
  std::printf("agreement: %zu of %zu lines\n", agree, exprs.size());
}

TEST(ReferenceAnswers, FurtherExpressionsPrintWhatTheReferencePrints) {
  registerFunctions();
  for (const Answer& a : kFurtherAnswers) EXPECT_EQ(answer(a.expr), a.printed) << a.expr;
  sets() = Sets();
}

}  // namespace
}  // namespace xb
