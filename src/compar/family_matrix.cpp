/*
 * Builds and fills the square matrices that date every pair of one family's languages. creone
 * reads the language columns of a wordlist (or of an etymological file for the method Root) and
 * creates a table with a LANGUAGE column, one numeric field per language and one row per language
 * in the same order. onecount makes sure that table exists, then for each pair calls TALLY (or
 * E_TALLY) with the wordlist selected and writes the first number into row i, column j and the
 * second into row j, column i. All settings come from the shared glotto() state. For methods other
 * than Root, the matrix description is then written to the table's .inf.
 */
#include "compar/family_matrix.h"

#include <cmath>
#include <vector>

#include "compar/glotto_settings.h"
#include "compar/match_count.h"
#include "compar/table_access.h"
#include "db/table_metadata.h"
#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// Suffixes that mark a field of an etymological file as not a language; they are matched with
// endsWith on the upper-cased name, so "MEAN" also drops a field such as "XMEAN".
constexpr const char* kRootSkippedEndings[] = {"MEANING", "MEAN",  "NUM",  "COMM",   "COMMENTS",
                                               "COMMENT", "NOTES", "BIBL", "BIBLIO", "REFERENCE"};

Item call(const char* name, std::vector<Item> args) { return xb::callByName(name, args); }

// Trims spaces only, not tabs; an all-space string gives "".
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With a directory, the matrix goes there under the wordlist's base name, e.g. "data/ie.dbf" with
// "out" gives "out/ie"; without one it sits beside the wordlist. A slash is added only when the
// directory lacks one.
std::string matrixStem(const std::string& wordlist, const std::string& directory) {
  std::string stem = stripExtension(wordlist);
  if (directory.empty()) return stem;
  std::string dir = directory.back() == '/' ? directory : directory + "/";
  return dir + baseName(stem);
}

bool endsWith(const std::string& s, const char* tail) {
  std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The language columns of a wordlist (open in the current area): its
// visible fields from the third on with names of at most three characters,
// except one named like the family; of an etymological file, every field
// from the third on that is not a meaning, number or comment field.
std::vector<std::string> matrixLanguages(const std::string& family, bool root) {
  std::vector<std::string> out;
  long count = call("V_FCOUNT", {}).asInt();
  // Fields 1 and 2 are never languages, so the scan starts at 3.
  for (long f = 3; f <= count; ++f) {
    std::string name = xb::upperAscii(trimmed(std::string(call("V_FIELDNAME", {xb::num(f)}).str())));
    if (root) {
      bool skipped = false;
      for (const char* e : kRootSkippedEndings) skipped = skipped || endsWith(name, e);
      if (!skipped) out.push_back(name);
    } else if (!name.empty() && name.size() <= 3 && name != xb::upperAscii(family)) {
      out.push_back(name);
    }
  }
  return out;
}

// Stops at the first deleted record; false also when the table does not open. KeepSelectedArea
// restores the selected area on return.
bool hasDeletedRow(const std::string& table) {
  KeepSelectedArea keep;
  int area = openTable(table, "", true, true);
  if (!area) return false;
  WorkArea& a = *areaAt(area);
  bool found = false;
  for (a.goTop(); !a.eof() && !found; a.skip(1)) found = a.deleted();
  closeArea(area);
  return found;
}

std::string strNumber(double v, int decimals) { return std::string(call("STR", {Item::number(v, decimals)}).str()); }

// Two numbers of a dating result; 0, 0 for anything else.
std::pair<double, double> twoNumbers(const Item& result) {
  std::span<Item> r = result.elements();
  if (r.size() < 2 || !r[0].isNumeric() || !r[1].isNumeric()) return {0, 0};
  return {r[0].asDouble(), r[1].asDouble()};
}

// Rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

Item fnOnecount(xb::Args& a) {
  return xb::lgc(onecount(std::string(a.strAt(0)), a.logAt(1), std::string(a.strAt(2)), a[3]));
}

// Takes the wordlist from the second argument and dates from the third; true when a table was
// created.
Item fnCreone(xb::Args& a) { return xb::lgc(!creone(std::string(a.strAt(1)), a.logAt(2)).empty()); }

Item fnFamilyname(xb::Args& a) { return Item::string(family_name(std::string(a.strAt(0)))); }

}  // namespace

std::string matrix_description(const std::string& wordlist, bool dates) {
  const GlottoSettings& s = glotto();
  std::string text = "Result of glottochronological calculations for: " + baseName(stripExtension(wordlist)) + ".dbf\r\n";
  text += std::string("Method of calculations: ") + methodName(s.method) + "\r\n";
  // Experimental reports the list length; the other methods report the rate with the SET DECIMALS
  // precision.
  if (s.method == Method::Experimental) {
    text += "Range values list: " + strNumber(s.listLength, 0) + "\r\n";
  } else {
    text += "Replacement rate employed: " + strNumber(currentRate(), xb::sets().decimals) + "\r\n";
  }
  text += "Processed entries had stability ranks from 1 to " + strNumber(s.rankLimit, 0) + "\r\n";
  if (dates) {
    text += "File contains percentages (upper triangle) and dates in thousands of years BP (lower triangle).\r\n";
  } else if (s.method == Method::Experimental) {
    text +=
        "File contains normalized percentages (upper triangle); \r\n"
        "   Lower triangle contains replacement rates and range indexes in the format\r\n"
        "\"repl.rate * 1000 . range index\" for each pair of languages.\r\n";
  } else {
    text +=
        "File contains normalized percentages (upper triangle); \r\n"
        "   Lower triangle contains the replacement rate and percentage in the format\r\n"
        "\"repl.rate * 1000 . percentage of matches\" for each pair of languages.\r\n";
  }
  return text;
}

std::string creone(const std::string& wordlist, bool dates, const std::string& directory) {
  bool root = glotto().method == Method::Root;
  std::string stem = matrixStem(wordlist, directory);
  // For Root the target is calc.dbf even when dates are asked for; for other methods dates select
  // rpt.dbf.
  std::string target = stem + (dates && !root ? "rpt.dbf" : "calc.dbf");
  std::vector<std::string> languages;
  {
    KeepSelectedArea keep;
    // The wordlist is opened only for its field names and is closed, with the selected area
    // restored at the end of the block, before the target is created.
    int area = openTable(tableFileName(wordlist), "", true, true);
    if (!area) return {};
    languages = matrixLanguages(baseName(stripExtension(wordlist)), root);
    closeArea(area);
  }
  // Root matrices take language names of up to 10 characters and 3 decimals; the others take 3
  // characters and 2 decimals.
  std::vector<NewField> fields{{"LANGUAGE", 'C', root ? 10 : 3, 0, ""}};
  for (const auto& l : languages) fields.push_back({l, 'N', 6, root ? 3 : 2, ""});
  if (!createTable(target, fields)) return {};
  KeepSelectedArea keep;
  int area = openTable(target, "", false, false);
  if (!area) return {};
  WorkArea& m = *areaAt(area);
  // Rows follow the column order, so row k and field k+1 name the same language; onecount uses
  // each row's LANGUAGE as a column name.
  for (const auto& l : languages) {
    m.append(true);
    fieldPut(m, 1, Item::string(l));
  }
  closeArea(area);
  return target;
}

bool onecount(const std::string& wordlist, bool dates, const std::string& directory, const xb::Item& report) {
  if (trimmed(wordlist).empty()) return false;
  bool root = glotto().method == Method::Root;
  // Input not recognised as the right kind of list returns false before anything is created.
  if (!call(root ? "ISETYMLIST" : "ISWORDLIST", {Item::string(wordlist)}).asLogical()) return false;
  std::string stem = matrixStem(wordlist, directory);
  std::string calc = stem + "calc.dbf";
  std::string target = dates && !root ? stem + "rpt.dbf" : calc;
  // A calc matrix with a deleted row is kept: later runs skip that row.
  bool keepRows = !existingTable(calc).empty() && hasDeletedRow(calc);
  std::vector<bool> deletedRows;
  // The matrix is recreated, discarding old values, unless the calc matrix has deleted rows and
  // the target already exists. The inner branch is reached only when dates target a missing
  // rpt.dbf.
  if (!keepRows || existingTable(target).empty()) {
    if (keepRows) {
      // Dates asked for while the calc matrix keeps deleted rows: the new
      // rpt matrix gets the same rows deleted.
      KeepSelectedArea keep;
      if (int area = openTable(calc, "", true, true)) {
        WorkArea& c = *areaAt(area);
        // The deletion flags are recorded by position, before the new matrix exists.
        for (c.goTop(); !c.eof(); c.skip(1)) deletedRows.push_back(c.deleted());
        closeArea(area);
      }
    }
    if (creone(wordlist, dates, directory).empty()) return false;
  }

  KeepSelectedArea keep;
  int listArea = openTable(tableFileName(wordlist), "", true, false);
  if (!listArea) return false;
  Item families = Item::array();
  // CURFAMADD registers the wordlist stem and its area in families, which TALLY receives.
  call("CURFAMADD", {families, Item::string(stripExtension(wordlist)), xb::num(listArea)});
  int matrixArea = openTable(existingTable(target), "", true, false);
  if (!matrixArea) {
    closeArea(listArea);
    return false;
  }
  WorkArea& m = *areaAt(matrixArea);
  // Rows are matched by position only: row r of the new matrix is deleted when row r of calc was.
  if (!deletedRows.empty()) {
    size_t r = 0;
    for (m.goTop(); !m.eof(); m.skip(1), ++r) {
      if (r < deletedRows.size() && deletedRows[r]) m.deleteRec();
    }
  }
  std::vector<std::string> languages;
  std::vector<uint32_t> records;
  std::vector<bool> deleted;
  // Languages, record numbers and deletion flags are captured once so that each write can jump to
  // its row with goTo.
  for (m.goTop(); !m.eof(); m.skip(1)) {
    languages.push_back(trimmed(fieldText(m, 1)));
    records.push_back(m.recNo());
    deleted.push_back(m.deleted());
  }
  // Writes into every row whose trimmed LANGUAGE equals rowLanguage exactly; a column that is not
  // found (position 0) is skipped.
  auto storeInRow = [&](const std::string& rowLanguage, const std::string& column, double value) {
    int pos = fieldPos(m, column);
    if (!pos) return;
    for (size_t r = 0; r < languages.size(); ++r) {
      // Only the row of that language: "AB" must not fill "ABC".
      if (languages[r] != rowLanguage) continue;
      m.goTo(records[r]);
      fieldPut(m, pos, Item::number(value, 6, root ? 3 : 2));
    }
  };
  bool complete = true;
  try {
    CommandAroundCounts command;
    // Each unordered pair is handled once (i < j), e.g. four languages give six pairs; pairs whose
    // second row is deleted are skipped.
    for (size_t i = 0; i < languages.size(); ++i) {
      for (size_t j = i + 1; j < languages.size(); ++j) {
        if (deleted[j]) continue;
        // TALLY and E_TALLY use the selected area, so the list area is selected before each call
        // and the matrix area before each write.
        selectArea(listArea);
        Item result = root ? call("E_TALLY", {Item::string(languages[i]), Item::string(languages[j])})
                           : call("TALLY", {families, Item::string(languages[i]), Item::string(languages[j]),
                                                      xb::lgc(false), Item(), xb::lgc(dates), report});
        auto [upper, lower] = twoNumbers(result);
        // A (0, 0) result, which is also what twoNumbers gives for a malformed one, marks the run
        // incomplete, but the zeros are still stored.
        if (upper == 0 && lower == 0) complete = false;
        // In a calc matrix the lower cell becomes the rounded rate × 1000 plus the last index:
        // rate 0.1385 gives 138.5, rounded to 139, and with lastIndex 0.42 the cell holds 139.42.
        if (!root && !dates) lower = roundHalfAway(currentRate() * 1000) + glotto().lastIndex.value_or(0);
        selectArea(matrixArea);
        bool granted = false;
        // The file lock is held only across the two writes of one pair.
        m.lock(xb::rdd::LockKind::File, 0, granted);
        storeInRow(languages[i], languages[j], upper);
        storeInRow(languages[j], languages[i], lower);
        m.unlock(0);
      }
    }
  } catch (const xb::Break&) {
    complete = false;  // the user stopped the command at a wrong-input warning
  }
  closeArea(matrixArea);
  closeArea(listArea);
  // For non-Root methods the description goes to the target's .inf under DBINFO, even after an
  // incomplete run.
  if (!root) db::inf_write(stripExtension(existingTable(target)), "DBINFO", Item::string(matrix_description(wordlist, dates)));
  return complete;
}

std::string family_name(const std::string& stem) {
  KeepSelectedArea keep;
  // Reads the first record of the link file "<stem>1"; "" when it does not open.
  int area = openTable(tableFileName(stem + "1"), "", true, true);
  if (!area) return {};
  WorkArea& a = *areaAt(area);
  a.goTop();
  std::string name = xb::upperAscii(trimmed(fieldText(a, fieldPos(a, "FAMILY"))));
  closeArea(area);
  return name;
}

void registerFamilyMatrixFunctions() {
  // The two table-writing functions are flagged as having side effects; FAMILYNAME is not.
  static constexpr xb::FuncDef kFunctions[] = {
      {"ONECOUNT", fnOnecount, xb::kSideEffect},
      {"CREONE", fnCreone, xb::kSideEffect},
      {"FAMILYNAME", fnFamilyname},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
