#include "compar/wordlist_statistics.h"

#include <algorithm>
#include <map>
#include <vector>

#include "compar/compar_messages.h"
#include "db/field_range.h"
#include "compar/file_kinds.h"
#include "compar/table_access.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/workarea.h"
#include "runtime/rtl/format.h"

namespace lexmere::compar {

using xb::rdd::WorkArea;

namespace {

// Restores the record pointer of an area when the scope ends.
class KeepRecord {
 public:
  explicit KeepRecord(WorkArea& a) : a_(a), rec_(a.recNo()) {}
  ~KeepRecord() { a_.goTo(rec_); }
  KeepRecord(const KeepRecord&) = delete;
  KeepRecord& operator=(const KeepRecord&) = delete;

 private:
  WorkArea& a_;
  uint32_t rec_;
};

// Calls fn on every record of the current meaning group: back from the
// current record while NUMBER stays the same, then forward through the
// group.
template <class Fn>
void forMeaningGroup(WorkArea& a, Fn fn) {
  if (a.eof()) return;
  int numberPos = fieldPos(a, "NUMBER");
  double number = fieldNumber(a, numberPos);
  while (true) {
    a.skip(-1);
    if (a.bof()) break;
    if (fieldNumber(a, numberPos) != number) {
      a.skip(1);
      break;
    }
  }
  if (a.bof()) a.goTop();
  while (!a.eof() && fieldNumber(a, numberPos) == number) {
    fn();
    a.skip(1);
  }
}

using RootCounts = std::map<double, long>;

bool endsWithNum(const std::string& name) {
  return name.size() >= 3 && xb::upperAscii(name.substr(name.size() - 3)) == "NUM";
}

// The roots of the NUM fields (field 3 on, names ending in "NUM") over the
// meaning group, and the number of such fields in a record.
RootCounts stabilityCounts(WorkArea& a, int& numFields) {
  std::vector<int> fields;
  for (int f = 3; f <= a.fieldCount(); ++f)
    if (endsWithNum(a.fieldName(f))) fields.push_back(f);
  numFields = static_cast<int>(fields.size());
  RootCounts counts;
  KeepRecord keep(a);
  forMeaningGroup(a, [&] {
    for (int f : fields) {
      double v = fieldNumber(a, f);
      if (v > 0) ++counts[v];
    }
  });
  return counts;
}

long largestCount(const RootCounts& c) {
  long best = 0;
  for (const auto& [root, n] : c) best = std::max(best, n);
  return best;
}

WorkArea* tableOrNil() { return currentArea(); }

xb::Item fnStabIndx(xb::Args&) {
  WorkArea* a = tableOrNil();
  if (!a) return xb::Item::integer(0);
  int numFields = 0;
  RootCounts c = stabilityCounts(*a, numFields);
  if (numFields == 0) return xb::Item::integer(0);
  return xb::Item::number(static_cast<double>(largestCount(c)) / numFields, 2);
}

xb::Item fnStabNum(xb::Args&) {
  WorkArea* a = tableOrNil();
  if (!a) return xb::Item::string("");
  int numFields = 0;
  RootCounts c = stabilityCounts(*a, numFields);
  long best = largestCount(c);
  std::string text;
  if (best > 0)
    for (const auto& [root, n] : c)
      if (n == best) text += (text.empty() ? "" : ";") + xb::strNumber(xb::Item::integer(static_cast<int64_t>(root)));
  return xb::Item::string(text);
}

// LXROOTFREQUENCIES([fields][, form = "text"]): the root numbers of the
// meaning group in the number fields 4, 6, … (those in the range, or whose
// text field before them is), most frequent first.
xb::Item fnLxRootFrequencies(xb::Args& args) {
  WorkArea* a = tableOrNil();
  bool asText = !args.isString(1) || xb::upperAscii(args.strAt(1)) == "TEXT";
  std::vector<std::pair<double, long>> pairs;
  if (a) {
    std::vector<int> fields;
    std::vector<int> range = args.isString(0) ? db::field_range(*a, args.strAt(0)) : std::vector<int>();
    auto inRange = [&](int f) { return std::find(range.begin(), range.end(), f) != range.end(); };
    for (int f = 4; f <= a->fieldCount(); f += 2)
      if (a->fields()[static_cast<size_t>(f - 1)].type == 'N' && (!args.isString(0) || inRange(f) || inRange(f - 1)))
        fields.push_back(f);
    RootCounts counts;
    KeepRecord keep(*a);
    forMeaningGroup(*a, [&] {
      for (int f : fields) {
        double v = fieldNumber(*a, f);
        if (v > 0) ++counts[v];
      }
    });
    pairs.assign(counts.begin(), counts.end());
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
  }
  if (asText) {
    std::string text;
    for (const auto& [root, n] : pairs)
      text += (text.empty() ? "" : " ") + shortNumber(root) + ":" + std::to_string(n);
    return xb::Item::string(text);
  }
  std::vector<xb::Item> rows;
  for (const auto& [root, n] : pairs)
    rows.push_back(xb::makeArray({xb::Item::integer(static_cast<int64_t>(root)), xb::Item::integer(n)}));
  return xb::Item::array(std::move(rows));
}

// MAXNUMBER([record]): "<greatest root number> in <field>, number
// <NUMBER>" over the number fields 4, 6, … of one record or of records 2
// on. A table that is not a wordlist is named in the wordlist error, as
// ISWORDLIST names it, and gives 0; the layout is read from the open table
// itself.
xb::Item fnMaxNumber(xb::Args& args) {
  WorkArea* a = tableOrNil();
  double best = 0, bestNumber = 0;
  std::string bestField;
  const bool wordlist = a && hasWordlistLayout(*a);
  if (a && !wordlist) showNotAWordlist(tablePath(*a));
  if (wordlist) {
    KeepRecord keep(*a);
    int numberPos = fieldPos(*a, "NUMBER");
    uint32_t first = 2, last = a->recCount();
    if (args.isNumeric(0) && args.intAt(0) > 0) first = last = static_cast<uint32_t>(args.intAt(0));
    for (uint32_t r = first; r <= last && r <= a->recCount(); ++r) {
      a->goTo(r);
      for (int f = 4; f <= a->fieldCount(); f += 2) {
        if (a->fields()[static_cast<size_t>(f - 1)].type != 'N') continue;
        double v = fieldNumber(*a, f);
        if (v > best) {
          best = v;
          bestField = a->fieldName(f);
          bestNumber = fieldNumber(*a, numberPos);
        }
      }
    }
  }
  return xb::Item::string(shortNumber(best) + " in " + bestField + ", number " + shortNumber(bestNumber));
}

}  // namespace

void registerStatisticsFunctions() {
  static const xb::FuncDef defs[] = {
      {"STABINDX", fnStabIndx},
      {"STABNUM", fnStabNum},
      {"LXROOTFREQUENCIES", fnLxRootFrequencies},
      {"MAXNUMBER", fnMaxNumber},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
