/*
 * Builds the comparative special tables. Each create function puts together a NewField list, makes
 * the table with createTable, and then fillNew opens the table under a system alias, appends the
 * blank records the layout needs and closes it again, with KeepSelectedArea restoring the selected
 * area. The primary and secondary etymological creators ask for missing names, confirm an
 * overwrite and open the result with BROWSENEW. The fn wrappers take script arguments (a comma
 * list or an array of languages, a hash of aliases) and are registered under their script names.
 */
#include "compar/comparative_files.h"

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/file_kinds.h"
#include "compar/stability_list.h"
#include "compar/table_access.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/workarea.h"
#include "shell/paths.h"
#include "shell/registered_call.h"
#include "runtime/core/blanks.h"

namespace lexmere::compar {

using xb::rdd::WorkArea;

namespace {

// Trims the spaces and upper-cases the text, so " eng " becomes "ENG"; every field-name comparison
// in this file goes through it.
std::string fieldName(std::string_view s) { return xb::upperAscii(xb::trimmedSpaces(s)); }

std::string baseName(const std::string& path) {
  // Both slash kinds count as separators, and a path without one is its own base name.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends count records and fills the numeric fields with 0 (so that every
// DBF reader sees numbers, not blanks); fill gives the other values.
template <class Fill>
bool appendRecords(WorkArea& a, int count, Fill fill) {
  // Appending stops at the first failure and answers false, leaving the records already appended;
  // fill runs after the zeros, so it can overwrite a numeric field such as NUMBER.
  for (int i = 0; i < count; ++i) {
    if (!a.append(true)) return false;
    for (int f = 1; f <= a.fieldCount(); ++f)
      if (a.fields()[static_cast<size_t>(f - 1)].type == 'N') a.putValue(f, xb::Item::integer(0));
    fill(a, i);
  }
  a.unlock(0);
  return true;
}

// Fills a new table under a system alias; false when it did not open.
template <class Fill>
bool fillNew(const std::string& file, const char* alias, int count, Fill fill) {
  KeepSelectedArea keep;
  // An area number of 0 means the table did not open.
  int area = openTable(file, alias, true, false);
  if (!area) return false;
  bool ok = appendRecords(*areaAt(area), count, fill);
  closeArea(area);
  return ok;
}

bool confirmOverwrite(const std::string& name) {
  // An empty result from existingTable means no table by that name exists, so there is nothing to
  // confirm.
  if (existingTable(name).empty()) return true;
  return showMessage("File " + name + " exists, overwrite?", name, xb::Buttons::YesNo, xb::Icon::Question) ==
         xb::ID_YES;
}

void openInBrowse(const std::string& file) { shell::call_registered("BROWSENEW", {xb::Item::string(file)}); }

}  // namespace

// Parts are neither trimmed nor dropped: "a,,b" gives {"a","","b"} and "" gives {""}.
std::vector<std::string> splitAtCommas(std::string_view list) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    parts.emplace_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool createWordlist(const std::string& file, const std::vector<std::string>& languages,
                    const std::vector<std::pair<std::string, std::string>>& aliases) {
  // For "eng,fra" the fields are NUMBER, WORD, ENG, ENGNUM, FRA, FRANUM.
  std::vector<NewField> fields = {{"NUMBER", 'N', 3, 0, ""}, {"WORD", 'C', 10, 0, ""}};
  for (const std::string& l : languages) {
    std::string code = fieldName(l);
    fields.push_back({code, 'C', 15, 0, ""});
    fields.push_back({code + "NUM", 'N', 4, 0, ""});
  }
  // Aliases are matched on the normalized field name, and when two pairs name the same field the
  // later one wins.
  for (NewField& f : fields)
    for (const auto& [name, alias] : aliases)
      if (fieldName(name) == f.name) f.alias = alias;
  std::string table = tableFileName(file);
  if (!createTable(table, fields)) return false;
  const std::vector<std::string>& words = meaningWords();
  // There are words.size() + 1 records: record i gets NUMBER i, and every record but the first
  // gets meaning i-1 in WORD, so 110 meanings give 111 records.
  return fillNew(table, "_SYSCRELIST", 1 + static_cast<int>(words.size()), [&](WorkArea& a, int i) {
    a.putValue(1, xb::Item::integer(i));  // NUMBER = record number - 1
    if (i > 0) a.putValue(2, xb::Item::string(words[static_cast<size_t>(i - 1)]));
  });
}

std::string createEtymostatisticalFile(const std::string& name, const std::vector<std::string>& languages) {
  std::string table;
  // The first free number is taken: with "ietex1" present and "ietex2" absent, the table is
  // "ietex2".
  for (int n = 1; n <= 100 && table.empty(); ++n) {
    std::string candidate = tableFileName(name + "tex" + std::to_string(n));
    if (shell::path_find_existing(candidate).empty()) table = candidate;
  }
  if (table.empty()) {
    showError("Cannot create an etymostatistical file: " + name + "tex1.dbf ... " + name +
              "tex100.dbf exist already!");
    return {};
  }
  // The main language's field comes from the base name of name; an empty code or one equal to it
  // is skipped, so the main language never appears twice.
  std::string main = fieldName(baseName(name));
  std::vector<NewField> fields = {{"PRNUM", 'N', 4, 0, ""}, {main, 'C', 15, 0, ""}};
  for (const std::string& l : languages) {
    std::string code = fieldName(l);
    if (!code.empty() && code != main) fields.push_back({code, 'C', 15, 0, ""});
  }
  if (!createTable(table, fields)) return {};
  if (!fillNew(table, "_SYSCREROOT", 100, [](WorkArea&, int) {})) return {};
  return table;
}

bool createPrimaryEtymologicalFile(std::string source) {
  if (source.empty()) {
    // When no source is given, one is asked for; Cancel gives "", which refuses.
    source = xb::trimmedSpaces(askFileName("Source file? ", "etymbas.htm", "*.dbf"));
  }
  if (source.empty() || !isWordlist(source)) return false;
  // The target is the source name plus "et", e.g. "slav" gives "slavet".
  std::string target = source + "et";
  if (!confirmOverwrite(target)) return false;
  // The language fields: those from field 3 on that have their root-number
  // field (so that NUM2 and CONNECT fields stay out).
  std::vector<NewField> fields = {
      {"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 20, 0, ""}, {"PRNUM", 'N', 4, 0, ""}, {"MEANING", 'C', 50, 0, ""}};
  {
    KeepSelectedArea keep;
    int area = openTable(source, "", true, true);
    if (!area) return false;
    WorkArea& a = *areaAt(area);
    // Fields 1 and 2 are skipped; ENG is copied when ENGNUM exists, while ENGNUM itself is copied
    // only if an ENGNUMNUM field exists.
    for (int f = 3; f <= a.fieldCount(); ++f) {
      std::string name = xb::upperAscii(a.fieldName(f));
      if (fieldPos(a, name + "NUM")) fields.push_back({name, 'C', 15, 0, ""});
    }
    closeArea(area);
  }
  std::string table = tableFileName(target);
  if (!createTable(table, fields) || !fillNew(table, "_SYSCREET", 1, [](WorkArea&, int) {})) return false;
  openInBrowse(table);
  return true;
}

bool createSecondaryEtymologicalFile(std::string parent, std::string subordinates) {
  if (parent.empty()) parent = askText("Enter the name of parent family: ", "etymbas.htm");
  parent = stripExtension(xb::trimmedSpaces(parent));
  if (parent.empty()) return false;
  // The "et" check ignores case: "slav" becomes "slavet", while "SlavET" stays as it is; names
  // shorter than two characters always get "et".
  if (parent.size() < 2 || shell::lower_ascii(parent.substr(parent.size() - 2)) != "et") parent += "et";
  if (!confirmOverwrite(parent)) return false;
  if (subordinates.empty()) {
    std::vector<shell::DialogItem> items{
        shell::dialog_item_new(shell::DI_TEXT, "Names of subordinate families separated with commas", {})};
    // On Cancel subordinates stays empty, so no family is added and the function refuses below.
    if (auto v = shell::dialog_run("Parent family " + baseName(parent), "", std::move(items)))
      subordinates = xb::trimmedSpaces(v->at(0).text);
  }
  std::string dir = shell::path_dirname(parent);
  std::vector<NewField> fields = {{"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 30, 0, ""}, {"MEANING", 'C', 35, 0, ""}};
  bool any = false;
  for (const std::string& part : splitAtCommas(subordinates)) {
    std::string fam = xb::trimmedSpaces(part);
    if (fam.empty()) continue;
    // A family name without '/' is looked up in the parent's directory; a name with '/' is used as
    // it stands.
    std::string file = (fam.find('/') == std::string::npos ? dir : std::string()) + fam + "et.dbf";
    // One missing family file stops the whole creation before any table is made.
    if (existingTable(file).empty()) {
      showWarning(fam + "et.dbf not found. Check your directory.", xb::Buttons::Ok, xb::Icon::Information);
      return false;
    }
    std::string code = fieldName(baseName(fam));
    fields.push_back({code, 'C', 20, 0, ""});
    fields.push_back({code + "NUM", 'N', 4, 0, ""});
    any = true;
  }
  if (!any) return false;
  std::string table = tableFileName(parent);
  if (!createTable(table, fields) || !fillNew(table, "_SYSCRESEC", 1, [](WorkArea&, int) {})) return false;
  openInBrowse(table);
  return true;
}

namespace {

std::vector<std::string> languageList(const xb::Item& v) {
  // A string is split at its commas, an array gives its string elements, and any other value gives
  // no languages.
  if (v.isString()) return splitAtCommas(v.str());
  std::vector<std::string> out;
  for (const xb::Item& e : v.elements())
    if (e.isString()) out.push_back(e.asString());
  return out;
}

// The aliases of CRELIST: a hash of field name => alias.
std::vector<std::pair<std::string, std::string>> aliasMap(const xb::Item& v) {
  std::vector<std::pair<std::string, std::string>> out;
  // A value that is not a hash gives no aliases.
  if (xb::HashObj* h = v.asHash())
    for (size_t i = 0; i < h->size(); ++i)
      if (h->keyAt(i).isString() && h->valueAt(i).isString())
        out.emplace_back(h->keyAt(i).asString(), h->valueAt(i).asString());
  return out;
}

xb::Item fnCreList(xb::Args& a) {
  return xb::Item::logical(createWordlist(std::string(a.strAt(0)), languageList(a[1]), aliasMap(a[2])));
}

xb::Item fnCreRoot(xb::Args& a) {
  return xb::Item::string(createEtymostatisticalFile(std::string(a.strAt(0)), languageList(a[1])));
}

xb::Item fnCreEt(xb::Args& a) { return xb::Item::logical(createPrimaryEtymologicalFile(std::string(a.strAt(0)))); }

xb::Item fnCreSec(xb::Args& a) {
  return xb::Item::logical(createSecondaryEtymologicalFile(std::string(a.strAt(0)), std::string(a.strAt(1))));
}

// LXCREATESPECFILE(kind, name, language list): 1 a wordlist (answers the
// name), 2 an etymostatistical file (answers its name without extension).
xb::Item fnLxCreateSpecFile(xb::Args& a) {
  std::string name(a.strAt(1));
  std::vector<std::string> languages = splitAtCommas(a.strAt(2));
  // Kind 1 answers the name whatever createWordlist answers; any other kind makes an
  // etymostatistical file.
  if (a.intAt(0) == 1) {
    createWordlist(name, languages);
    return xb::Item::string(name);
  }
  std::string file = createEtymostatisticalFile(name, languages);
  if (file.empty()) return xb::Item::string("");
  showMessage("You now have a file called " + file + ".", "Done");
  return xb::Item::string(stripExtension(file));
}

}  // namespace

void registerSpecialFileFunctions() {
  static const xb::FuncDef defs[] = {
      {"CRELIST", fnCreList, xb::kSideEffect},
      {"CREROOT", fnCreRoot, xb::kSideEffect},
      {"CREET", fnCreEt, xb::kSideEffect},
      {"CRESEC", fnCreSec, xb::kSideEffect},
      {"LXCREATESPECFILE", fnLxCreateSpecFile, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
