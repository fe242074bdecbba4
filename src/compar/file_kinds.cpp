/*
 * Decides which comparative table kind a file is by opening it read-only in a spare area and
 * checking the names of its leading fields. It also reads a language's date of fixation, either
 * from record 1 of the wordlist in the current area or from the metadata of an etymological table.
 * The kind checks open and close their own area under KeepSelectedArea, while getTime and
 * getDating work on whatever area is current. The fn wrappers expose five of these to scripts
 * under upper-case names.
 */
#include "compar/file_kinds.h"

#include <cstdlib>

#include "compar/compar_messages.h"
#include "compar/table_access.h"
#include "db/table_metadata.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "shell/paths.h"

namespace lexmere::compar {

using xb::rdd::WorkArea;

// Field numbers are 1-based, so a wordlist needs NUMBER first and WORD second, plus at least one
// language and root-number pair.
bool hasWordlistLayout(WorkArea& a) {
  return a.fieldCount() >= 4 && xb::upperAscii(a.fieldName(1)) == "NUMBER" && xb::upperAscii(a.fieldName(2)) == "WORD";
}

namespace {

// Opens <name>.dbf shared and read-only in a new area and hands it to test;
// false when the table does not exist.
template <class Test>
bool testTable(const std::string& name, Test test) {
  // Resolving the path first lets a missing table return false without trying to open it.
  std::string file = shell::path_find_existing(name + ".dbf");
  if (file.empty()) return false;
  KeepSelectedArea keep;
  int area = openTable(file, "", true, true);
  if (!area) return false;
  bool ok = test(*areaAt(area));
  closeArea(area);
  return ok;
}

std::string upperTrimmed(std::string_view s) {
  std::string n = xb::upperAscii(s);
  size_t b = n.find_first_not_of(' ');
  size_t e = n.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : n.substr(b, e - b + 1);
}

}  // namespace

bool isWordlist(std::string& name, bool quiet) {
  name = stripExtension(name);
  bool exists = !shell::path_find_existing(name + ".dbf").empty();
  // A missing table is never reported, even when quiet is false; only an existing table of the
  // wrong layout reaches the message.
  if (!exists) return false;
  if (testTable(name, hasWordlistLayout)) return true;
  if (!quiet) showNotAWordlist(name);
  return false;
}

void showNotAWordlist(const std::string& name) { showError(stripExtension(name) + ".dbf is not a proper wordlist file!"); }

bool isEtymList(std::string& name) {
  name = stripExtension(name);
  return testTable(name, [](WorkArea& a) {
    return a.fieldCount() >= 4 && xb::upperAscii(a.fieldName(1)) == "NUMBER" &&
           xb::upperAscii(a.fieldName(2)) == "PROTO";
  });
}

bool isEtStat(std::string_view name) {
  std::string file = shell::path_find_existing(name);
  if (file.empty()) file = shell::path_find_existing(std::string(name) + ".dbf");
  if (file.empty()) return false;
  KeepSelectedArea keep;
  int area = openTable(file, "_TEX", true, true);
  if (!area) return false;
  bool ok = areaAt(area)->fieldCount() >= 1 && xb::upperAscii(areaAt(area)->fieldName(1)) == "PRNUM";
  closeArea(area);
  // The message appears only when the table opened but its first field is not PRNUM; a missing or
  // unopenable file returns false silently.
  if (!ok) showMessage("Not a proper etymostatistical data file!", "Error", xb::Buttons::Ok, xb::Icon::Error);
  return ok;
}

double getTime(std::string_view language) {
  WorkArea* a = currentArea();
  if (!a) return 0;
  // Moves the current area to record 1, where each language field holds that language's date, and
  // leaves it there.
  a->goTo(1);
  int pos = fieldPos(*a, upperTrimmed(language));
  return pos ? fieldNumber(*a, pos) : 0;
}

int getDating(std::string_view language) {
  WorkArea* a = currentArea();
  if (!a) return 20;
  // A matrix "<fam>calc" keeps its dates in the metadata of "<fam>".
  std::string table = stripExtension(tablePath(*a));
  size_t start = table.find_last_of('/') == std::string::npos ? 0 : table.find_last_of('/') + 1;
  // Example: "/data/slavcalc" becomes "/data/slav"; the size test counts only the part after the
  // last slash, so a bare name shorter than four characters is never cut.
  if (table.size() >= start + 4 && xb::upperAscii(table.substr(table.size() - 4)) == "CALC") table.resize(table.size() - 4);
  std::string value = xb::trimmedSpaces(db::inf_read(table + ".dbf", xb::Item::string("dating[" + upperTrimmed(language) + "]")).str());
  if (value.empty()) return 20;
  // A stored value that is not a number gives 0 from atoi.
  return std::atoi(value.c_str());
}

namespace {

xb::Item fnIsWordlist(xb::Args& a) {
  std::string name(a.strAt(0));
  bool ok = isWordlist(name);
  // The stripped name is written back into the by-reference argument, so the script sees the name
  // without its extension.
  a.setRef(0, xb::Item::string(name));
  return xb::Item::logical(ok);
}

xb::Item fnIsEtymList(xb::Args& a) {
  std::string name(a.strAt(0));
  bool ok = isEtymList(name);
  a.setRef(0, xb::Item::string(name));
  return xb::Item::logical(ok);
}

xb::Item fnIsEtStat(xb::Args& a) { return xb::Item::logical(isEtStat(a.strAt(0))); }

xb::Item fnGetTime(xb::Args& a) {
  double t = getTime(a.strAt(0));
  // A whole date such as 20.0 goes back as the integer 20; -3.5 goes back as a number with two
  // decimals.
  return t == static_cast<int64_t>(t) ? xb::Item::integer(static_cast<int64_t>(t)) : xb::Item::number(t, 2);
}

xb::Item fnGetDating(xb::Args& a) { return xb::Item::integer(getDating(a.strAt(0))); }

}  // namespace

void registerFileKindFunctions() {
  static const xb::FuncDef defs[] = {
      {"ISWORDLIST", fnIsWordlist}, {"ISETYMLIST", fnIsEtymList}, {"ISETSTAT", fnIsEtStat},
      {"GETTIME", fnGetTime},       {"GETDATING", fnGetDating},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
