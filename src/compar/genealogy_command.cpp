/*
 * Drives the genealogy command. lxmtree collects the family and the tree settings in a form;
 * genealogy_of checks the family's files, turns its matrix into rows with calc2array and into a
 * tree with perc2tree, and shows it through the registered TREEBOX call. Before that it handles
 * two preparatory cases: creating a dates file for a family, or building a combined family from a
 * pair "<a>-<b>". The helpers each open and close their own area under KeepSelectedArea, and the
 * global glotto settings carry the method, minimal distance and border from the form to the tree
 * code.
 */
#include "compar/genealogy_command.h"

#include <cctype>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/file_kinds.h"
#include "compar/genealogy_tree.h"
#include "compar/glotto_form.h"
#include "compar/glotto_settings.h"
#include "compar/table_access.h"
#include "db/temp_names.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "shell/dialog_model.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using shell::ValueCell;
using xb::Item;
using xb::rdd::WorkArea;

// The language columns of a matrix (its fields from the second on).
std::vector<std::string> matrixColumns(const std::string& matrix) {
  std::vector<std::string> out;
  KeepSelectedArea keep;
  // Field 1 holds each row's language name, so the columns start at field 2.
  int area = openTable(matrix, "", true, true);
  if (!area) return out;
  for (int f = 2; f <= areaAt(area)->fieldCount(); ++f) out.push_back(xb::trimmedSpaces(areaAt(area)->fieldName(f)));
  closeArea(area);
  return out;
}

// A dates file: no NUMBER field, and a field for every matrix column.
bool isDatesFile(const std::string& table, const std::vector<std::string>& columns) {
  KeepSelectedArea keep;
  int area = openTable(table, "", true, true);
  if (!area) return false;
  WorkArea& a = *areaAt(area);
  // An empty column list never qualifies, and a table with a NUMBER field counts as a wordlist or
  // etymological file instead.
  bool dates = fieldPos(a, "NUMBER") == 0 && !columns.empty();
  for (const std::string& c : columns) dates = dates && fieldPos(a, c) != 0;
  closeArea(area);
  return dates;
}

// The record of a new one-record table filled from the first records of
// the given tables, field by field of the same name.
void fillFromFirstRecords(const std::string& table, const std::vector<std::string>& sources) {
  KeepSelectedArea keep;
  int target = openTable(table, "", false, false);
  if (!target) return;
  WorkArea& t = *areaAt(target);
  // Exactly one record is appended; with no sources it stays blank, ready for the user to fill.
  t.append(true);
  for (const std::string& s : sources) {
    int area = openTable(s, "", true, true);
    if (!area) continue;
    WorkArea& src = *areaAt(area);
    src.goTop();
    // Fields the target lacks are skipped; a field present in both sources takes the value from
    // the later one.
    for (int f = 1; f <= src.fieldCount(); ++f)
      if (int pos = fieldPos(t, xb::trimmedSpaces(src.fieldName(f)))) fieldPut(t, pos, src.getValue(f));
    closeArea(area);
  }
  t.flush();
  closeArea(target);
}

// Step 4: the pair "<a>-<b>" of two families becomes the family "<c>"
// (three letters of each) with its matrix and dates file.
void preparePair(const std::string& name) {
  std::string dir = folderOf(name), pair = nameOf(name);
  size_t dash = pair.find('-');
  std::string a = pair.substr(0, dash), b = pair.substr(dash + 1);
  std::string fileA = dir + a + ".dbf", fileB = dir + b + ".dbf";
  if (existingTable(fileA).empty() || existingTable(fileB).empty()) {
    showError("Insufficient or wrong data. One of the files " + fileA + ", " + fileB +
              " does not exist. Program aborted.");
    return;
  }
  // Example: "/d/slav-balt" gives a = "slav", b = "balt" and c = "slabal", so a dates file
  // "/d/slabal.dbf" and a matrix "/d/slabalcalc.dbf".
  std::string c = a.substr(0, 3) + b.substr(0, 3);
  std::string datesFile = dir + c + ".dbf", matrix = dir + c + "calc.dbf";
  for (const std::string& f : {datesFile, matrix}) {
    if (existingTable(f).empty()) continue;
    // Any answer but Yes for either existing file aborts the whole step before anything is
    // written.
    if (showMessage(f + " exists, overwrite?", "File exists", xb::Buttons::YesNo, xb::Icon::Question) != xb::ID_YES) {
      showError("Please, rename your files first. Program aborted.");
      return;
    }
  }
  std::string pairMatrix = existingTable(name + ".dbf");
  // The pair's own table is copied as the new family's matrix, so the tree code finds it as
  // "<c>calc.dbf".
  if (pairMatrix.empty() || !db::copy_file_safely(pairMatrix, matrix)) {
    showError("File not found: " + name + ".dbf");
    return;
  }
  // Every field of both wordlists but WORD and the numeric ones.
  std::vector<NewField> fields;
  for (const std::string& f : {fileA, fileB}) {
    KeepSelectedArea keep;
    int area = openTable(f, "", true, true);
    if (!area) return;
    for (const xb::rdd::FieldDesc& d : areaAt(area)->fields()) {
      // Numeric fields such as NUMBER and the <L>NUM root numbers are left out, keeping the
      // language fields and CONNECT; a name found in both wordlists is added once.
      if (d.name == "WORD" || d.type == 'N' || d.type == 'F' || d.type == 'I') continue;
      bool known = false;
      for (const NewField& n : fields) known = known || n.name == d.name;
      if (!known) fields.push_back({d.name, d.type, d.len, d.dec, ""});
    }
    closeArea(area);
  }
  if (!createTable(datesFile, fields)) return;
  // Record 1 of each wordlist holds its languages' dates, so the new file carries the dates of
  // both families.
  fillFromFirstRecords(datesFile, {fileA, fileB});
  showMessage("Files created: " + datesFile + " and " + matrix + " (equivalent to " + pair +
                  ")\n You may safely delete them afterwards.",
              "Done", xb::Buttons::Ok, xb::Icon::Information);
}

// Step 3: a dates file for a matrix without a wordlist.
void makeDatesFile(const std::string& name, const std::vector<std::string>& columns) {
  std::vector<NewField> fields;
  // Each date field is seven characters of text.
  for (const std::string& c : columns) fields.push_back({c, 'C', 7, 0, ""});
  std::string file = name + ".dbf";
  if (!createTable(file, fields)) return;
  fillFromFirstRecords(file, {});
  showMessage("Auxiliary file created: " + file +
                  ".\nPlease, enter there dates of fixation for all languages\n and then return to this program.",
              "Done", xb::Buttons::Ok, xb::Icon::Information);
}

Item fnLxmtree(xb::Args&) {
  lxmtree();
  return Item();
}

Item fnDrawTree(xb::Args& a) {
  draw_tree(a[0], std::string(a.strAt(1)));
  return Item();
}

bool isDbfFile(ValueCell& cell, shell::Dialog&, size_t) {
  // The entry must be non-blank and pass the script function TRUEDBF.
  return !xb::trimmedSpaces(cell.text).empty() && xb::callByName("TRUEDBF", std::vector<Item>{Item::string(cell.text)}).asLogical();
}

}  // namespace

void draw_tree(const xb::Item& tree, const std::string& title) {
  shell::call_registered("TREEBOX", {Item::integer(0), Item::string(title), tree, Item::logical(!autoOn())});
}

void genealogy_of(const std::string& name) {
  KeepSelectedArea keep;
  if (name.empty()) return;
  std::string matrix = name + "calc.dbf";
  bool hasMatrix = !existingTable(matrix).empty();
  std::string table = existingTable(name + ".dbf");
  // A pair of families and a dates file are recognised before the
  // wordlist test, which would refuse them.
  if (nameOf(name).find('-') != std::string::npos) return preparePair(name);
  std::vector<std::string> columns = hasMatrix ? matrixColumns(matrix) : std::vector<std::string>();
  // A dates file beside a matrix skips the content test; any other existing table must be an
  // etymological file under the Root method and a wordlist otherwise.
  if (!table.empty() && !(hasMatrix && isDatesFile(table, columns))) {
    std::string checked = table;
    if (glotto().method == Method::Root) {
      if (!isEtymList(checked)) {
        showError(table + " is not a proper etymological file!");
        return;
      }
    } else if (!isWordlist(checked)) {
      return;
    }
  }
  // A matrix with no table of the same name gets a dates file to fill in, and the command stops.
  if (hasMatrix && table.empty()) return makeDatesFile(name, columns);
  if (!hasMatrix) {
    showError("File not found: " + matrix + "\nGlottochronology for all languages should be done first!");
    return;
  }
  Item rows = calc2array(name + ".dbf", matrix);
  auto r = rows_from_item(rows);
  // A result that is not a well-formed row array, such as the empty item calc2array returns on
  // failure, stops the command silently.
  if (!r) return;
  draw_tree(perc2tree(std::move(*r)), name);
}

void lxmtree() {
  std::vector<shell::DialogItem> items;
  ValueCell family;
  family.text = mainWindowTable();
  shell::ItemExtra dbf;
  dbf.filter = "*.dbf";
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "Family: ", family, dbf, isDbfFile));
  size_t first = addSettingsItems(items, defaultMethodChoice(), false);
  ValueCell distance, border;
  distance.number = glotto().minimalDistance;
  // The border is edited as a whole percentage: 0.15 shows as 15, and 15 is stored back as 0.15.
  border.integer = static_cast<int32_t>(glotto().border * 100 + 0.5);
  items.push_back(shell::dialog_item_new(shell::DI_NUMBER, "Minimal distance between nodes (1000s of years): ", distance));
  items.push_back(shell::dialog_item_new(shell::DI_INTEGER, "Averaging / minimizing border (%): ", border));
  std::string name;
  if (auto v = shell::dialog_run("Build genealogical tree", "genclass.htm", std::move(items))) {
    storeSettings(*v, first, false);
    // Values are read by position, so adding a form item before the distance or border shifts
    // these indices.
    glotto().minimalDistance = v->at(first + 2).number;
    glotto().border = v->at(first + 3).integer / 100.0;
    std::string file = xb::trimmedSpaces(v->at(0).text);
    name = stripExtension(folderOf(file) + lowerCase(nameOf(file)));
    // Example: "/d/SlavCalc.dbf" becomes "/d/slavcalc" and then "/d/slav", so choosing a matrix or
    // its family leads to the same name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "calc") == 0) name.resize(name.size() - 4);
  }
  // A cancelled form leaves name empty, and genealogy_of returns at once.
  genealogy_of(name);
}

void registerGenealogyCommandFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"LXMTREE", fnLxmtree, xb::kSideEffect},
      {"DRAW_TREE", fnDrawTree, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
