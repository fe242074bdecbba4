/*
 * Merges the wordlists of several families into one new wordlist. The language fields of every
 * source set the layout of a temporary wordlist, and that table's records are read into memory.
 * Each source's records are then merged into those rows, blank-meaning rows are dropped, the rest
 * are sorted on NUMBER, and the result is written to the target. Roots pass through a RootLevel
 * built from the source's etymological table before they are stored.
 */
#include "compar/wordlist_combining.h"

#include <algorithm>
#include <map>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/comparative_files.h"
#include "compar/file_kinds.h"
#include "compar/table_access.h"
#include "db/field_alias.h"
#include "db/inf_file.h"
#include "db/table_metadata.h"
#include "db/temp_names.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// Stored where a root has no number at the parent level.
constexpr double kNotFound = -99;

void terminalPrint(const std::string& text) { shell::call_registered("RICH_TERMINAL_PRINT", {Item::string(text)}); }

// How a source's root numbers reach the parent's level: through the table
// its metadata names under PROTO (numbers kept when that table holds
// them), else through "<source>et" (numbers become PRNUM).
struct RootLevel {
  bool keep = false;
  std::map<double, double> numbers;  // NUMBER -> PRNUM (or itself)
  // A negative root passes unchanged; a missing key or a mapped 0 both give -99. With numbers {5
  // -> 12}, root 5 gives 12 and root 7 gives -99.
  double operator()(double root) const {
    if (root < 0) return root;  // no data
    auto it = numbers.find(root);
    double v = it == numbers.end() ? 0 : it->second;
    return v == 0 ? kNotFound : v;
  }
};

// When no table opens, the map stays empty, so every non-negative root of the source becomes -99.
RootLevel rootLevel(const std::string& source) {
  RootLevel level;
  std::string et = xb::trimmedSpaces(db::inf_read(source + ".dbf", Item::string("PROTO")).str());
  if (!et.empty()) {
    // A table named in the file is looked for beside it and used only as
    // an etymological file.
    if (et.find('/') == std::string::npos) et = folderOf(source) + et;
    std::string checked = et;
    // keep is set only when the named table exists and passes isEtymList; otherwise the name is
    // dropped and "<source>et" is used.
    if (!existingTable(tableFileName(et)).empty() && isEtymList(checked)) level.keep = true;
    else et.clear();
  }
  if (et.empty()) et = source + "et";
  KeepSelectedArea keep;
  std::string table = existingTable(tableFileName(et));
  if (table.empty()) return level;
  int area = openTable(table, "", true, true);
  if (!area) return level;
  WorkArea& e = *areaAt(area);
  int number = fieldPos(e, "NUMBER"), prnum = fieldPos(e, "PRNUM");
  for (e.goTop(); !e.eof(); e.skip(1)) {
    double n = fieldNumber(e, number);
    // emplace keeps the first record of a repeated NUMBER.
    level.numbers.emplace(n, level.keep ? n : fieldNumber(e, prnum));
  }
  closeArea(area);
  return level;
}

// One record of the combined list while it is built.
struct Row {
  double number = 0;
  std::vector<Item> values;  // by field of the combined list
};

// Takes an array of names, skipping non-string elements, or a single name; without a string second
// argument the target is left empty for comblists to derive.
Item fnComblists(xb::Args& a) {
  std::vector<std::string> sources;
  if (a[0].isArray()) {
    for (const Item& s : a[0].elements())
      if (s.isString()) sources.push_back(s.asString());
  } else if (a.isString(0)) {
    sources.push_back(std::string(a.strAt(0)));
  }
  return Item::logical(comblists(sources, a.isString(1) ? std::string(a.strAt(1)) : std::string()));
}

}  // namespace

// Returns false when the target clashes with the sources, a language name repeats across sources,
// no language is found, or a table cannot be made or opened.
bool combine_wordlists(const std::vector<std::string>& sourcesIn, const std::string& target) {
  std::vector<std::string> sources;
  // A source that is not found becomes an empty name, which the later loops skip.
  for (const std::string& s : sourcesIn) sources.push_back(stripExtension(existingTable(tableFileName(s))));
  if (!targetApartFrom(target, sourcesIn)) return false;
  // The languages of every source with the aliases of their two fields.
  std::vector<std::string> languages;
  std::vector<std::pair<std::string, std::string>> aliases;
  for (const std::string& s : sources) {
    KeepSelectedArea keep;
    int area = s.empty() ? 0 : openTable(s + ".dbf", "", true, true);
    if (!area) continue;
    WorkArea& w = *areaAt(area);
    // Language fields are fields 3, 5, 7, … with names of at most three characters. A name already
    // seen in an earlier source stops the whole combination.
    for (int f = 3; f <= w.fieldCount(); f += 2) {
      std::string name = xb::trimmedSpaces(w.fieldName(f));
      if (name.size() > 3) continue;
      if (std::find(languages.begin(), languages.end(), name) != languages.end()) {
        closeArea(area);
        showError("Duplicate fieldname: " + name);
        return false;
      }
      languages.push_back(name);
      for (const std::string& field : {name, name + "NUM"}) {
        std::string alias = db::lx_field_alias(Item::string(field));
        if (!alias.empty() && alias != field) aliases.emplace_back(field, alias);
      }
    }
    closeArea(area);
  }
  if (languages.empty()) {
    showError("Nothing to process!");
    return false;
  }
  shell::call_registered("RICH_TERMINAL_MODE", {Item::logical(true)});
  // The temporary name is unique for .dbf, .var and .inf files.
  std::string work = db::create_unique_table(shell::temp_dir(), "comblists", {".var", ".inf"});
  if (work.empty() || !createWordlist(work + ".dbf", languages, aliases)) return false;
  std::string workTable = tableFileName(work + ".dbf");
  std::vector<std::string> fieldNames;
  std::vector<Row> rows;
  {
    KeepSelectedArea keep;
    int area = openTable(workTable, "", true, true);
    if (!area) return false;
    WorkArea& c = *areaAt(area);
    for (int f = 1; f <= c.fieldCount(); ++f) fieldNames.push_back(xb::trimmedSpaces(c.fieldName(f)));
    // The records the work table was created with become the starting rows that source records are
    // merged into.
    for (c.goTop(); !c.eof(); c.skip(1)) {
      Row r{fieldNumber(c, 1), {}};
      for (int f = 1; f <= c.fieldCount(); ++f) r.values.push_back(c.getValue(f));
      rows.push_back(std::move(r));
    }
    closeArea(area);
  }
  // Returns fieldNames.size() for a missing name, which callers test as "no such column".
  auto column = [&](const std::string& name) -> size_t {
    for (size_t i = 0; i < fieldNames.size(); ++i)
      if (fieldNames[i] == name) return i;
    return fieldNames.size();
  };
  // A numeric 0 counts as empty, like blank text.
  auto isEmpty = [](const Item& v) { return v.isNumeric() ? v.asDouble() == 0 : xb::trimmedSpaces(v.str()).empty(); };
  for (const std::string& s : sources) {
    if (s.empty()) continue;
    terminalPrint("Processing " + nameOf(s) + "\n");
    RootLevel level = rootLevel(s);
    KeepSelectedArea keep;
    int area = openTable(s + ".dbf", "", true, true);
    if (!area) continue;
    WorkArea& w = *areaAt(area);
    int number = fieldPos(w, "NUMBER"), word = fieldPos(w, "WORD");
    bool first = true;
    for (w.goTop(); !w.eof(); w.skip(1), first = false) {
      // The first record of each source is merged under meaning 0 with root 0, whatever its own
      // fields hold.
      double m = first ? 0 : fieldNumber(w, number);
      for (int f = 3; f <= w.fieldCount(); f += 2) {
        std::string name = xb::trimmedSpaces(w.fieldName(f));
        size_t text = column(name), num = column(name + "NUM");
        if (name.size() > 3 || text >= fieldNames.size()) continue;
        Item value = w.getValue(f);
        int rootField = fieldPos(w, name + "NUM");
        Item root = first ? Item::integer(0) : Item::integer(static_cast<int64_t>(level(fieldNumber(w, rootField))));
        Row* into = nullptr;
        // A value fills the first row of the same meaning whose column for this language is still
        // empty. Otherwise a new row is appended, so two records of meaning 5 in one source give
        // two rows numbered 5.
        for (Row& r : rows)
          if (r.number == m && isEmpty(r.values[text])) {
            into = &r;
            break;
          }
        if (!into) {
          Row r{m, std::vector<Item>(fieldNames.size())};
          r.values[0] = Item::integer(static_cast<int64_t>(m));
          if (word) r.values[1] = w.getValue(word);
          rows.push_back(std::move(r));
          into = &rows.back();
        }
        into->values[text] = value;
        if (num < fieldNames.size()) into->values[num] = root;
      }
    }
    closeArea(area);
  }
  // Records without a meaning word go; the rest sorted on NUMBER.
  std::vector<Row> kept;
  // The first row is kept even with a blank WORD.
  for (size_t i = 0; i < rows.size(); ++i)
    if (i == 0 || !xb::trimmedSpaces(rows[i].values[1].str()).empty()) kept.push_back(std::move(rows[i]));
  // Stable, so rows of one meaning keep the order they were filled in.
  std::stable_sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
  std::vector<NewField> fields;
  {
    KeepSelectedArea keep;
    int area = openTable(workTable, "", true, true);
    if (!area) return false;
    for (const xb::rdd::FieldDesc& d : areaAt(area)->fields()) fields.push_back({d.name, d.type, d.len, d.dec, ""});
    closeArea(area);
  }
  bool ok = createTable(target, fields);
  if (ok) {
    KeepSelectedArea keep;
    int area = openTable(tableFileName(target), "", false, false);
    ok = area != 0;
    if (ok) {
      WorkArea& t = *areaAt(area);
      for (const Row& r : kept) {
        t.append(true);
        for (size_t f = 0; f < r.values.size(); ++f)
          if (!r.values[f].isNil()) fieldPut(t, static_cast<int>(f + 1), r.values[f]);
      }
      t.flush();
      closeArea(area);
      std::string inf = db::inf_path_for(workTable);
      if (shell::path_exists(inf)) db::copy_file_safely(inf, db::inf_path_for(tableFileName(target)));
    }
  }
  // Temporary files are removed under both names whether or not writing succeeded.
  for (const char* ext : {".dbf", ".var", ".inf"}) {
    std::remove((work + ext).c_str());
    std::remove((stripExtension(workTable) + ext).c_str());
  }
  terminalPrint("Done\n");
  shell::call_registered("RICH_TERMINAL_MODE", {Item::logical(false)});
  return ok;
}

// With no target, the family name asked for (or the first source) must end in "et". Its NUM fields
// other than PRNUM name the sources: SLANUM gives "sla" in the target's folder, used only if that
// table exists. The target is the name without "et", overwritten only after Yes.
bool comblists(const std::vector<std::string>& given, const std::string& targetGiven) {
  std::vector<std::string> sources = given;
  std::string target = targetGiven;
  if (target.empty()) {
    std::string name = sources.empty() ? askText("Enter name of family: ") : sources[0];
    name = xb::trimmedSpaces(name);
    std::string stem = stripExtension(name);
    if (stem.empty()) return false;  // the question was cancelled
    if (stem.size() < 2 || lowerCase(stem.substr(stem.size() - 2)) != "et") {
      showError(name + " is not a proper secondary etymological file!");
      return false;
    }
    std::string secondary = existingTable(tableFileName(stem));
    if (secondary.empty()) {
      showWarning(name + " not found. Check your directory.", xb::Buttons::Ok, xb::Icon::Information);
      return false;
    }
    target = stem.substr(0, stem.size() - 2);
    if (!existingTable(tableFileName(target)).empty() &&
        showWarning("File " + target + " exists, overwrite?", xb::Buttons::YesNo, xb::Icon::Question) != xb::ID_YES)
      return false;
    sources.clear();
    KeepSelectedArea keep;
    int area = openTable(secondary, "", true, true);
    if (!area) return false;
    for (int f = 1; f <= areaAt(area)->fieldCount(); ++f) {
      std::string field = xb::trimmedSpaces(areaAt(area)->fieldName(f));
      if (field.size() <= 3 || field == "PRNUM" || field.substr(field.size() - 3) != "NUM") continue;
      std::string family = folderOf(target) + lowerCase(field.substr(0, field.size() - 3));
      if (!existingTable(tableFileName(family)).empty()) sources.push_back(family);
    }
    closeArea(area);
  }
  if (!combine_wordlists(sources, target)) return false;
  shell::call_registered("BROWSENEW", {Item::string(tableFileName(target))});
  return true;
}

void registerWordlistCombiningFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"COMBLISTS", fnComblists, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
