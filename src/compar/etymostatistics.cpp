/*
 * Dates languages from etymostatistical texts, from the share of a language's filled records
 * against the main language's. The main language is field 2 of the text table, and records are
 * counted from record 2 on. rootcalc gives one share and can show its dating through the_formula.
 * rootmatr writes the shares of every language of a text into a summary table shared by texts that
 * start with the same three letters. That table has an AVERAGE row first and a TIME row last.
 * lxmroot is the dialog entry to either, and four script functions are registered.
 */
#include "compar/etymostatistics.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/dating.h"
#include "compar/file_kinds.h"
#include "compar/pair_dating.h"
#include "compar/table_access.h"
#include "db/table_in_use.h"
#include "db/temp_names.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "shell/dialog_model.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

constexpr const char* kAverage = "AVERAGE";
constexpr const char* kTime = "TIME";

// Comparison uses toupper byte by byte; strings of different length never match.
bool sameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The records after record 1 whose field is not blank.
long filledRecords(WorkArea& a, int pos) {
  long n = 0;
  if (!pos) return 0;
  for (uint32_t r = 2, c = a.recCount(); r <= c; ++r) {
    a.goTo(r);
    if (!xb::trimmedSpaces(fieldText(a, pos)).empty()) ++n;
  }
  return n;
}

// A row of the table of whole texts.
struct TextRow {
  std::string file;
  std::vector<double> shares;  // by language column
};

// The table's rows and columns as they stand (nothing when it is missing).
bool readTable(const std::string& table, std::vector<std::string>& columns, std::vector<TextRow>& rows, int& width) {
  if (existingTable(table).empty()) return false;
  KeepSelectedArea keep;
  int area = openTable(table, "", true, true);
  if (!area) return false;
  WorkArea& t = *areaAt(area);
  width = std::max<int>(width, t.fields().empty() ? 7 : t.fields()[0].len);
  for (int f = 2; f <= t.fieldCount(); ++f) columns.push_back(xb::trimmedSpaces(t.fieldName(f)));
  for (t.goTop(); !t.eof(); t.skip(1)) {
    TextRow row{xb::trimmedSpaces(fieldText(t, 1)), {}};
    for (int f = 2; f <= t.fieldCount(); ++f) row.shares.push_back(fieldNumber(t, f));
    rows.push_back(std::move(row));
  }
  closeArea(area);
  return true;
}

// Writes the rows into a new table made in the private temporary folder,
// which then replaces the table in one step: a failure leaves the old
// table as it was.
bool writeTable(const std::string& table, const std::vector<std::string>& columns, const std::vector<TextRow>& rows,
                int width) {
  std::string stem = db::create_unique_table(shell::temp_dir(), "tall", {".inf"});
  if (stem.empty()) return false;
  std::string made = tableFileName(stem + ".dbf");  // the database layer's lower-case name
  std::vector<NewField> fields{{"FILE", 'C', width, 0, ""}};
  // Shares are stored with two decimals in six places.
  for (const std::string& c : columns) fields.push_back({c, 'N', 6, 2, ""});
  bool ok = createTable(made, fields);
  if (ok) {
    KeepSelectedArea keep;
    int area = openTable(made, "", false, false);
    ok = area != 0;
    if (ok) {
      WorkArea& t = *areaAt(area);
      for (const TextRow& row : rows) {
        t.append(true);
        fieldPut(t, 1, Item::string(row.file));
        // Shares beyond the column count are dropped.
        for (size_t c = 0; c < row.shares.size() && c < columns.size(); ++c)
          fieldPut(t, static_cast<int>(c + 2), Item::number(row.shares[c], 6, 2));
      }
      t.flush();
      closeArea(area);
    }
  }
  // Not under another open of the table, which would go on with the file
  // the copy replaces.
  xb::rdd::TableHold alone;
  ok = ok && db::hold_for_replacement(table, alone) && db::copy_file_safely(made, table);
  // The temporary files are removed whether or not the copy succeeded.
  for (const std::string& f : {stem + ".dbf", made, stripExtension(made) + ".inf"}) std::remove(f.c_str());
  return ok;
}

Item fnTheFormula(xb::Args& a) { return Item::number(the_formula(a.numAt(0)), 4); }

Item fnRootcalc(xb::Args& a) {
  return Item::number(rootcalc(std::string(a.strAt(0)), std::string(a.strAt(1)), std::string(a.strAt(2)),
                               static_cast<long>(a.intAt(3)), a.logAt(4, true)),
                      4);
}

Item fnRootmatr(xb::Args& a) {
  rootmatr(std::string(a.strAt(0)));
  return Item();
}

Item fnLxmroot(xb::Args& a) {
  lxmroot(static_cast<int>(a.intAt(0)));
  return Item();
}

bool isEtStatItem(shell::ValueCell& cell, shell::Dialog&, size_t) {
  return !xb::trimmedSpaces(cell.text).empty() && isEtStat(cell.text);
}

}  // namespace

double the_formula(double p) {
  // Example: p = 0.5 gives 5 × 1.693 / 1.693 = 5. p = 1 gives 5/∞ = 0, and p = 0, a negative p or
  // NaN give a non-finite value, returned as 0.
  double t = 5 * (1 - std::log(p)) / (1 - std::log(1 - p));
  return std::isfinite(t) ? t : 0;
}

// n is the main language's filled-record count; when n ≤ 0 the share is 0.
double rootcalc(const std::string& file, const std::string& main, const std::string& language, long n, bool show) {
  double p = 0;
  {
    KeepSelectedArea keep;
    int area = openTable(tableFileName(file), "", true, true);
    if (!area) return 0;
    WorkArea& a = *areaAt(area);
    long kept = filledRecords(a, fieldPos(a, xb::trimmedSpaces(language)));
    closeArea(area);
    // A text without a filled main-language record has no share.
    p = n > 0 ? static_cast<double>(kept) / static_cast<double>(n) : 0;
  }
  // Without show, only the share is returned; rootmatr uses this to fill its columns.
  if (!show) return p;
  if (p <= 0) {
    showError("Wrong input or lack of relationship between " + xb::trimmedSpaces(main) + " and " + xb::trimmedSpaces(language) +
              "! Program aborted.");
    return p;
  }
  double t = the_formula(p);
  showMessage(result_box_text(xb::trimmedSpaces(main), xb::trimmedSpaces(language), p, t, false), "Result", xb::Buttons::Ok,
              xb::Icon::Information);
  return p;
}

std::string rootmatr(const std::string& fileIn) {
  std::string file = existingTable(tableFileName(fileIn));
  if (file.empty()) return {};
  // All work areas are closed before the summary is built.
  xb::rdd::AreaTable::global().closeAll();
  std::string name = stripExtension(nameOf(file));
  // Example: a text "abcdef.dbf" in a folder leads to "abctall" in the same folder.
  std::string table = tableFileName(folderOf(file) + name.substr(0, 3) + "tall");
  // The text file: its main language and language columns.
  std::string main;
  std::vector<std::string> textColumns;
  long n = 0;
  {
    KeepSelectedArea keep;
    int area = openTable(file, "", true, true);
    if (!area) return {};
    WorkArea& a = *areaAt(area);
    for (int f = 2; f <= a.fieldCount(); ++f) textColumns.push_back(xb::trimmedSpaces(a.fieldName(f)));
    main = textColumns.empty() ? std::string() : textColumns[0];
    n = filledRecords(a, 2);
    closeArea(area);
  }
  std::vector<std::string> columns;
  std::vector<TextRow> rows;
  // FILE keeps every text's name whole.
  int width = std::max<int>(7, static_cast<int>(name.size()));
  // A new summary starts with every column of the text, the main language included, and an AVERAGE
  // row.
  if (!readTable(table, columns, rows, width)) {
    columns = textColumns;
    rows.push_back({kAverage, {}});
  }
  // Columns of the text unknown to the table are added, but never the main language.
  for (const std::string& c : textColumns) {
    bool known = false;
    for (const std::string& k : columns) known = known || sameNoCase(k, c);
    if (!known && !sameNoCase(c, main)) columns.push_back(c);
  }
  // Every old TIME row goes: a new one closes the table.
  std::erase_if(rows, [](const TextRow& r) { return sameNoCase(r.file, kTime); });
  // Every row is widened with zeros to the full column list.
  for (TextRow& r : rows) r.shares.resize(columns.size(), 0);
  TextRow* row = nullptr;
  // When several rows carry this text's name, the last one is updated.
  for (TextRow& r : rows)
    if (sameNoCase(r.file, name)) row = &r;
  if (!row) {
    rows.push_back({name, std::vector<double>(columns.size(), 0)});
    row = &rows.back();
  }
  // Only this text's language columns are recomputed; index 0, the main language, is skipped.
  for (size_t c = 0; c < columns.size(); ++c) {
    bool isText = false;
    for (size_t k = 1; k < textColumns.size(); ++k) isText = isText || sameNoCase(textColumns[k], columns[c]);
    if (isText) row->shares[c] = rootcalc(file, main, columns[c], n, false);
  }
  TextRow time{kTime, std::vector<double>(columns.size(), 0)};
  // The first row holds the averages. Example: shares 0.6, 0 and 0.4 in a column average to 0.5
  // over the two positive ones, and TIME becomes 5. A column with no positive share keeps its old
  // average and a TIME of 0.
  for (size_t c = 0; c < columns.size(); ++c) {
    double sum = 0;
    long count = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
      if (rows[r].shares[c] > 0) {
        sum += rows[r].shares[c];
        ++count;
      }
    }
    if (sum > 0) {
      rows[0].shares[c] = sum / static_cast<double>(count);
      time.shares[c] = the_formula(rows[0].shares[c]);
    }
  }
  rows.push_back(std::move(time));
  // On failure the old summary table is left as it was.
  if (!writeTable(table, columns, rows, width)) {
    showError("Cannot write " + table);
    return {};
  }
  shell::call_registered("BROWSENEW", {Item::string(table)});
  return table;
}

void lxmroot(int mode) {
  KeepSelectedArea keep;
  // Decimals are 0 during the dialog and 4 afterwards, on every path.
  xb::sets().decimals = 0;
  std::string file = askFileName(mode == 1 ? "Etymostatistical file: " : "Etymostatistical file:", "rootglot.htm",
                                 "*.dbf", isEtStatItem);
  // Mode 2 builds the summary, mode 1 dates one chosen language, and any other mode only asks for
  // the file.
  if (!file.empty() && mode == 2) rootmatr(file);
  if (!file.empty() && mode == 1) {
    std::vector<std::string> languages;
    std::string main;
    long n = 0;
    {
      KeepSelectedArea inner;
      if (int area = openTable(tableFileName(file), "", true, true)) {
        WorkArea& a = *areaAt(area);
        main = xb::trimmedSpaces(a.fieldName(2));
        // The choices start at field 3, so the main language is never offered.
        for (int f = 3; f <= a.fieldCount(); ++f) languages.push_back(xb::trimmedSpaces(a.fieldName(f)));
        n = filledRecords(a, 2);
        closeArea(area);
      }
    }
    // When no language is chosen, nothing is dated.
    if (auto language = chooseFrom("Dating the divergence of any 2 languages",
                                   "Here is the list of languages to compare with " + main, languages))
      rootcalc(file, main, *language, n, true);
  }
  xb::sets().decimals = 4;
}

void registerEtymostatisticsFunctions() {
  // THEFORMULA is the only one without the side-effect flag.
  static constexpr xb::FuncDef kFunctions[] = {
      {"THEFORMULA", fnTheFormula},
      {"ROOTCALC", fnRootcalc, xb::kSideEffect},
      {"ROOTMATR", fnRootmatr, xb::kSideEffect},
      {"LXMROOT", fnLxmroot, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
