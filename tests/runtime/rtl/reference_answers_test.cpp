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

TEST(ReferenceAnswers, EveryExpressionPrintsWhatTheReferencePrints) {
  registerEvalFunctions();
  setDisplayFormatter(&displayString);
  registerRtl();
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

}  // namespace
}  // namespace xb
