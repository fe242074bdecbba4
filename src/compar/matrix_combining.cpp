/*
 * Merges the calc matrices of several families, and the pair files between them, into one result
 * table. First every pair file must open, then the target must be apart from every input, then all
 * inputs are read into memory. Only after that is the result created, with LANGUAGE plus a numeric
 * column for each language of each family. Calc rows are copied in, and then pair rows fill the
 * cells that are still empty in rows with the same LANGUAGE. combine_matrix_files collects the
 * families through dialogs, and COMBINE exposes the merge to scripts.
 */
#include "compar/matrix_combining.h"

#include <algorithm>
#include <cctype>

#include "compar/compar_messages.h"
#include "compar/file_kinds.h"
#include "compar/table_access.h"
#include "db/field_alias.h"
#include "runtime/core/error.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "shell/dialog_model.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

bool isEmptyCell(const Item& v) {
  // Zero, a blank string and NIL count as empty. Any other type is never empty and is never
  // overwritten.
  if (v.isNumeric()) return v.asDouble() == 0;
  if (v.isString()) return xb::trimmedSpaces(v.asString()).empty();
  return v.isNil();
}

// The language fields of a family's calc matrix (from the second on) with
// the aliases its wordlist gives them.
std::vector<NewField> familyFields(const std::string& stem) {
  std::vector<NewField> out;
  KeepSelectedArea keep;
  int calc = openTable(tableFileName(stem + "calc"), "", true, true);
  if (!calc) return out;
  // Fields from the second on become numeric columns of width 6 with 2 decimals. A family whose
  // calc file does not open contributes no columns.
  for (int f = 2; f <= areaAt(calc)->fieldCount(); ++f) out.push_back({xb::trimmedSpaces(areaAt(calc)->fieldName(f)), 'N', 6, 2, ""});
  closeArea(calc);
  if (openTable(tableFileName(stem), "", true, true)) {
    for (NewField& f : out) {
      std::string alias = db::lx_field_alias(Item::string(f.name));
      // The alias is kept only when it is not empty and differs from the field name.
      if (!alias.empty() && alias != f.name) f.alias = alias;
    }
    closeArea(currentAreaNumber());
  }
  return out;
}

// A matrix table as read: its field names and its records' values.
struct MatrixTable {
  std::vector<std::string> names;
  std::vector<std::vector<Item>> rows;
};

// Nothing when the table does not open (a family without a computed matrix
// adds no rows).
MatrixTable readMatrix(const std::string& file) {
  MatrixTable m;
  int area = openTable(file, "", true, true);
  if (!area) return m;
  WorkArea& w = *areaAt(area);
  for (int f = 1; f <= w.fieldCount(); ++f) m.names.push_back(xb::trimmedSpaces(w.fieldName(f)));
  // Rows are read in goTop/skip order and are all held in memory together with their values.
  for (w.goTop(); !w.eof(); w.skip(1)) {
    std::vector<Item> row;
    for (int f = 1; f <= w.fieldCount(); ++f) row.push_back(w.getValue(f));
    m.rows.push_back(std::move(row));
  }
  closeArea(area);
  return m;
}

Item fnCombine(xb::Args& a) {
  std::vector<std::string> stems;
  // Non-string elements of the first argument are skipped, and the target name comes from the
  // third argument.
  for (const Item& s : a[0].elements())
    if (s.isString()) stems.push_back(s.asString());
  return Item::logical(combine(stems, std::string(a.strAt(2))));
}

}  // namespace

bool combine(const std::vector<std::string>& stemsIn, const std::string& target) {
  if (stemsIn.empty()) return false;
  KeepSelectedArea keep;
  std::string dir = folderOf(stemsIn[0]);
  std::vector<std::string> stems;
  // Every stem is placed in the folder of the first one, with its name lower-cased.
  for (const std::string& s : stemsIn) stems.push_back(dir + lowerCase(nameOf(stripExtension(s))));
  std::vector<std::string> pairFiles;
  for (size_t i = 0; i < stems.size(); ++i) {
    for (size_t j = i + 1; j < stems.size(); ++j) {
      // One pair file is needed for each i < j in the given order: stems a, b, c need a-b, a-c and
      // b-c.
      std::string pair = tableFileName(stems[i] + "-" + nameOf(stems[j]));
      int area = 0;
      if (!existingTable(pair).empty()) {
        // Error handling is silenced while opening, so that a file that exists but fails to open
        // leads to the same message as a missing file.
        xb::ErrorBlockScope silenced{Item()};
        try {
          area = openTable(pair, "", true, true);
        } catch (...) {
          area = 0;
        }
      }
      if (!area) {
        showError("Please run 'Processing whole families' for " + xb::upperAscii(nameOf(stems[i])) + " and " +
                  xb::upperAscii(nameOf(stems[j])) + ".");
        return false;
      }
      closeArea(area);
      pairFiles.push_back(pair);
    }
  }
  std::vector<std::string> inputs = stems;
  for (const std::string& s : stems) inputs.push_back(s + "calc");
  inputs.insert(inputs.end(), pairFiles.begin(), pairFiles.end());
  if (!targetApartFrom(target, inputs)) return false;
  // Every input is read before the result is made: a result named after an
  // input would otherwise be emptied before it was read.
  std::vector<NewField> fields{{"LANGUAGE", 'C', 3, 0, ""}};
  for (const std::string& s : stems)
    for (NewField& f : familyFields(s)) fields.push_back(std::move(f));
  std::vector<MatrixTable> calcs, pairs;
  for (const std::string& s : stems) calcs.push_back(readMatrix(tableFileName(s + "calc")));
  for (const std::string& pair : pairFiles) pairs.push_back(readMatrix(pair));
  std::string file = tableFileName(target);
  if (!createTable(file, fields)) return false;
  int out = openTable(file, "", false, false);
  if (!out) return false;
  WorkArea& t = *areaAt(out);
  for (const MatrixTable& c : calcs) {
    for (const std::vector<Item>& row : c.rows) {
      // Calc values are copied by field name, and names that the result lacks are dropped.
      t.append(true);
      for (size_t f = 0; f < c.names.size(); ++f)
        if (int pos = fieldPos(t, c.names[f])) fieldPut(t, pos, row[f]);
    }
  }
  for (const MatrixTable& p : pairs) {
    for (const std::vector<Item>& row : p.rows) {
      std::string language = xb::trimmedSpaces(row[0].str());
      // Each pair row fills only the empty cells of the first row whose trimmed LANGUAGE equals
      // its first cell. Calc values and earlier pair files therefore win, and a pair row whose
      // language is not in the result is dropped.
      for (t.goTop(); !t.eof(); t.skip(1)) {
        if (xb::trimmedSpaces(fieldText(t, 1)) != language) continue;
        for (size_t f = 1; f < p.names.size(); ++f) {
          int pos = fieldPos(t, p.names[f]);
          if (pos && isEmptyCell(t.getValue(pos))) fieldPut(t, pos, row[f]);
        }
        break;
      }
    }
  }
  t.flush();
  closeArea(out);
  return true;
}

void combine_matrix_files() {
  std::vector<std::string> stems;
  // Asks for families until Esc or Cancel; the validator accepts only a non-blank name that is a
  // wordlist.
  for (;;) {
    shell::ItemExtra dbf;
    dbf.filter = "*.dbf";
    std::vector<shell::DialogItem> items{shell::dialog_item_new(
        shell::DI_FILE, "Family (Esc or Cancel to stop): ", {}, dbf, [](shell::ValueCell& cell, shell::Dialog&, size_t) {
          std::string name = cell.text;
          return !xb::trimmedSpaces(name).empty() && isWordlist(name);
        })};
    auto v = shell::dialog_run("Family (Esc or Cancel to stop): ", "standglot.htm", std::move(items));
    if (!v) break;
    std::string stem = stripExtension(v->at(0).text);
    stems.push_back(folderOf(stem) + xb::upperAscii(nameOf(stem)));
  }
  // Fewer than two families gives nothing to combine, so no result is asked for.
  if (stems.size() < 2) return;
  // Sorting fixes the pair order, so for families A and B the file a-b is the one that is looked
  // for.
  std::sort(stems.begin(), stems.end());
  std::vector<shell::DialogItem> items{
      shell::dialog_item_new(shell::DI_TEXT, "Name of the resulting file? ", {}, {}, shell::validate_not_empty)};
  auto v = shell::dialog_run("Name of the resulting file? ", "standglot.htm", std::move(items));
  if (!v) return;
  std::string name = lowerCase(xb::trimmedSpaces(v->at(0).text));
  // "calc" is appended unless the name already ends with it, so "slav" becomes "slavcalc". A name
  // without '/' goes into the folder of the first family after sorting.
  if (name.size() < 4 || name.compare(name.size() - 4, 4, "calc") != 0) name += "calc";
  if (name.find('/') == std::string::npos) name = folderOf(stems[0]) + name;
  if (!existingTable(name).empty() &&
      showMessage("File " + stripExtension(nameOf(name)) + " exists, overwrite?", "Warning", xb::Buttons::YesNo,
                  xb::Icon::Question) != xb::ID_YES)
    return;
  // The result is opened for browsing only when the combine succeeded.
  if (combine(stems, name)) shell::call_registered("BROWSENEW", {Item::string(tableFileName(name))});
}

void registerCombiningFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"COMBINE", fnCombine, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
