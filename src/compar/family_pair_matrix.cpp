/*
 * Builds the matrix that dates every language of one family against every language of a related
 * family. twocount runs the dialog, checks that both link files name the same family, orders the
 * two families by name, and then either creates the pair table with cretwo (mode 1) or requires an
 * existing one that has the chosen language's field (mode 2). fillPairMatrix opens both calc
 * matrices, the pair table, both wordlists and both link files, calls tally_ui for each
 * cross-family pair, and copies the within-family cells from each family's calc matrix. The result
 * is then shown with BROWSENEW.
 */
#include "compar/family_pair_matrix.h"

#include <cmath>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/family_matrix.h"
#include "compar/file_kinds.h"
#include "compar/glotto_form.h"
#include "compar/glotto_settings.h"
#include "compar/pair_dating.h"
#include "compar/table_access.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/dialog_model.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using shell::ValueCell;
using xb::Item;
using xb::rdd::WorkArea;

double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// The language fields of a wordlist (fields 3, 5, 7, ...); nothing when it
// does not open.
std::optional<std::vector<std::string>> languagesOf(const std::string& stem) {
  // nullopt means the wordlist could not be opened, which callers treat differently from an empty
  // list; wordlist_languages reads the area opened here.
  std::string table = existingTable(tableFileName(stem));
  if (table.empty()) return std::nullopt;
  KeepSelectedArea keep;
  int area = openTable(table, "", true, true);
  if (!area) return std::nullopt;
  std::vector<std::string> out = wordlist_languages();
  closeArea(area);
  return out;
}

// The row of a language in a matrix (LANGUAGE equal after trimming).
bool goToLanguage(WorkArea& m, const std::string& language) {
  // Scans from the top on every call; on no match the area is left at eof.
  for (m.goTop(); !m.eof(); m.skip(1))
    if (xb::trimmedSpaces(fieldText(m, 1)) == language) return true;
  return false;
}

// Copies every field of src's current record from the second on into the
// field of the same name of dst's current record.
void copyByName(WorkArea& src, WorkArea& dst) {
  // Field 1 (LANGUAGE) is never copied, and fields missing from dst are skipped, so a family's
  // calc columns land in the pair table's columns of the same languages.
  for (int f = 2; f <= src.fieldCount(); ++f)
    if (int pos = fieldPos(dst, xb::trimmedSpaces(src.fieldName(f)))) fieldPut(dst, pos, src.getValue(f));
}

bool processedWordlist(ValueCell& cell, shell::Dialog&, size_t) {
  std::string name = cell.text;
  if (xb::trimmedSpaces(name).empty() || !isWordlist(name)) return false;
  std::string stem = stripExtension(name);
  // The dialog accepts a family only when both its link file "<stem>1.dbf" and its calc matrix
  // exist.
  if (!existingTable(stem + "1.dbf").empty() && !existingTable(stem + "calc.dbf").empty()) return true;
  showError("The " + nameOf(stem) + " family is not processed yet.");
  return false;
}

Item fnCretwo(xb::Args& a) { return Item::logical(!cretwo(std::string(a.strAt(0)), std::string(a.strAt(1))).empty()); }

Item fnTwocount(xb::Args& a) {
  // Any mode other than 2 is treated as 1.
  twocount(static_cast<int>(a.intAt(0) == 2 ? 2 : 1));
  return Item();
}

// The pairs of the two families dated into the pair matrix (steps 5-7).
void fillPairMatrix(const std::string& a, const std::string& b, const std::string& pairFile,
                    const std::string& chosen) {
  int calcA = openTable(tableFileName(a + "calc"), "", true, true);
  int calcB = openTable(tableFileName(b + "calc"), "", true, true);
  int pair = openTable(pairFile, "", true, false);
  int listA = openTable(tableFileName(a), "", true, false);
  int listB = openTable(tableFileName(b), "", true, false);
  int linkB = openTable(tableFileName(b + "1"), "", true, true);
  int linkA = openTable(tableFileName(a + "1"), "", true, true);
  std::vector<int> opened{calcA, calcB, pair, listA, listB, linkB, linkA};
  auto closeAll = [&] {
    for (int area : opened)
      if (area) closeArea(area);
  };
  // If any of the seven tables fails to open, every opened one is closed and nothing is written.
  for (int area : opened) {
    if (!area) return closeAll();
  }
  for (auto [area, stem] : {std::pair{linkB, b}, std::pair{linkA, a}}) {
    // A link file with fewer than two fields is rejected before any cell is written.
    if (areaAt(area)->fieldCount() < 2) {
      showError("File not prepared: " + nameOf(stem));
      return closeAll();
    }
  }
  WorkArea& m = *areaAt(pair);
  bool granted = false;
  m.lock(xb::rdd::LockKind::File, 0, granted);
  // The pair table lists family A's languages first, so rows 0 .. familyA−1 are A's: with 3
  // languages in A and 2 in B, i runs 0..2 and j runs 3..4, six pairs.
  size_t familyA = areaAt(calcA)->recCount();
  std::vector<std::string> languages;
  for (m.goTop(); !m.eof(); m.skip(1)) languages.push_back(xb::trimmedSpaces(fieldText(m, 1)));
  Item areas = xb::makeArray({Item::integer(linkA), Item::integer(linkB), Item::integer(listA), Item::integer(listB)});
  Item families = Item::array();
  std::vector<Item> args{families, Item::string(a), Item::integer(listA)};
  xb::callByName("CURFAMADD", args);
  args = {families, Item::string(b), Item::integer(listB)};
  xb::callByName("CURFAMADD", args);
  shell::call_registered("RICH_TERMINAL", {Item::string("Calculating...")});
  for (size_t i = 0; i < familyA && i < languages.size(); ++i) {
    for (size_t j = familyA; j < languages.size(); ++j) {
      // With a chosen language, only pairs that contain it are recomputed; other cells keep their
      // values.
      if (!chosen.empty() && languages[i] != chosen && languages[j] != chosen) continue;
      Item r = tally_ui(families, languages[i], languages[j], false, areas);
      std::span<Item> v = r.elements();
      // A malformed result stops the whole fill: tables are closed, earlier writes remain, and
      // nothing is copied from the calc matrices.
      if (v.size() < 2 || !v[0].isNumeric() || !v[1].isNumeric()) return closeAll();
      // The lower cell is built as in the family matrix: the rounded rate × 1000 plus the last
      // index.
      double lower = roundHalfAway(currentRate() * 1000) + glotto().lastIndex.value_or(0);
      if (goToLanguage(m, languages[i]))
        fieldPut(m, fieldPos(m, languages[j]), Item::number(v[0].asDouble(), 6, 2));
      if (goToLanguage(m, languages[j])) fieldPut(m, fieldPos(m, languages[i]), Item::number(lower, 6, 2));
    }
  }
  // The cells within each family come from the family's own matrix.
  WorkArea* source = areaAt(calcA);
  source->goTop();
  // Pair rows take A's calc records until those run out, then B's; with 3 records in A's calc,
  // pair rows 1–3 come from A and 4–5 from B.
  for (m.goTop(); !m.eof(); m.skip(1)) {
    if (source->eof() && source == areaAt(calcA)) {
      source = areaAt(calcB);
      source->goTop();
    }
    if (source->eof()) break;
    copyByName(*source, m);
    source->skip(1);
  }
  m.flush();
  closeAll();
}

}  // namespace

std::string cretwo(const std::string& a, const std::string& b) {
  auto la = languagesOf(a), lb = languagesOf(b);
  // Both wordlists must open, or no table is made.
  if (!la || !lb) return {};
  for (const std::string& l : *la) {
    for (const std::string& m : *lb) {
      // Names are compared case-insensitively, since a language in both families would give the
      // table two fields of one name.
      if (xb::upperAscii(l) != xb::upperAscii(m)) continue;
      if (currentArea()) closeArea(currentAreaNumber());
      showError("Duplicate " + l + " field! Please change your data!");
      return {};
    }
  }
  std::vector<NewField> fields{{"LANGUAGE", 'C', 3, 0, ""}};
  for (const auto* list : {&*la, &*lb})
    for (const std::string& l : *list) fields.push_back({l, 'N', 6, 2, ""});
  // The table goes in a's folder, named a's stem, "-" and b's bare name: "dir/ie" with "x/ur"
  // gives "dir/ie-ur".
  std::string file = tableFileName(stripExtension(a) + "-" + nameOf(stripExtension(b)));
  if (!createTable(file, fields)) return {};
  KeepSelectedArea keep;
  int area = openTable(file, "", false, false);
  if (!area) return {};
  WorkArea& m = *areaAt(area);
  // One row per language field (index 0 is LANGUAGE), in the same A-then-B order as the columns.
  for (size_t f = 1; f < fields.size(); ++f) {
    m.append(true);
    fieldPut(m, 1, Item::string(fields[f].name));
  }
  closeArea(area);
  return file;
}

void twocount(int mode) {
  std::vector<shell::DialogItem> items;
  shell::ItemExtra dbf;
  dbf.filter = "*.dbf";
  ValueCell initial;
  initial.text = mainWindowTable();
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "Family 1", initial, dbf, processedWordlist));
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "Family 2", {}, dbf, processedWordlist));
  size_t first = addSettingsItems(items, {defaultMethodChoice().experimental, false});
  auto v = shell::dialog_run("Counting percentages of common words between 2 families", "standglot.htm",
                             std::move(items));
  if (!v) return;
  storeSettings(*v, first);
  std::string stem1 = stripExtension(v->at(0).text), stem2 = stripExtension(v->at(1).text);
  // Folders are kept as typed; only the bare names are lower-cased.
  stem1 = folderOf(stem1) + lowerCase(nameOf(stem1));
  stem2 = folderOf(stem2) + lowerCase(nameOf(stem2));
  // Every work area is closed before the families are processed.
  xb::rdd::AreaTable::global().closeAll();
  // The FAMILY values of the two link files must match; two that fail to open both give "" and so
  // match.
  if (family_name(stem1) != family_name(stem2)) {
    showError("Families not related. Check your data in the following files: " + nameOf(stem1) + "1, " +
              nameOf(stem2) + "1");
    return;
  }
  std::string chosen;
  if (mode == 2) {
    auto languages = languagesOf(stem1);
    if (!languages) return;
    auto c = chooseFrom("Choose a language", "Choose a language", *languages);
    if (!c) return;
    chosen = xb::upperAscii(xb::trimmedSpaces(*c));
  }
  // Ordering by bare name gives the same pair file whichever family is entered first: "ur" and
  // "ie" give "ie-ur".
  bool ordered = nameOf(stem1) < nameOf(stem2);
  const std::string& a = ordered ? stem1 : stem2;
  const std::string& b = ordered ? stem2 : stem1;
  std::string pairFile = tableFileName(a + "-" + nameOf(b));
  // Mode 1 always recreates the pair table; mode 2 needs an existing one that already has the
  // chosen language's field.
  if (mode == 1) {
    if (cretwo(a, b).empty()) return;
  } else {
    bool ready = false;
    if (!existingTable(pairFile).empty()) {
      KeepSelectedArea keep;
      if (int area = openTable(pairFile, "", true, true)) {
        ready = fieldPos(*areaAt(area), chosen) != 0;
        closeArea(area);
      }
    }
    if (!ready) {
      showError("Please process all languages at first. Press F1 for help.");
      return;
    }
  }
  {
    KeepSelectedArea keep;
    fillPairMatrix(a, b, pairFile, chosen);
  }
  // The pair table is shown even when the fill stopped early.
  shell::call_registered("BROWSENEW", {Item::string(pairFile)});
}

void registerFamilyPairFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"CRETWO", fnCretwo, xb::kSideEffect},
      {"TWOCOUNT", fnTwocount, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
