/*
 * Fills a family's link table, named from the wordlist's stem plus "1", with one record for each
 * meaning from 1 to 100 and a NUM1 and a NUM2 field for each language. These hold the first and
 * last nonzero roots that the wordlist gives for that meaning, translated through the etymological
 * table's NUMBER→PRNUM map. link_all_languages creates the table and fills it for every row of the
 * calc matrix. onetransf zeroes one language's two fields and fills them again, and interfamiliar
 * asks the user which of these to run after checking that the et and calc tables exist. Both are
 * also registered as script functions.
 */
#include "compar/interfamiliar.h"

#include <map>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/file_kinds.h"
#include "compar/pair_dating.h"
#include "compar/table_access.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// The link table gets exactly this many records, so record m holds meaning m.
constexpr int kMeanings = 100;

// The etymon numbers of an etymological file: NUMBER → PRNUM.
std::map<double, double> etymonNumbers(const std::string& et) {
  std::map<double, double> out;
  KeepSelectedArea keep;
  int area = openTable(tableFileName(et), "", true, true);
  if (!area) return out;
  WorkArea& e = *areaAt(area);
  int number = fieldPos(e, "NUMBER"), prnum = fieldPos(e, "PRNUM");
  // If a NUMBER appears twice, emplace keeps its first PRNUM.
  for (e.goTop(); !e.eof(); e.skip(1)) out.emplace(fieldNumber(e, number), fieldNumber(e, prnum));
  closeArea(area);
  return out;
}

// A root number on the ancestor's level: negative numbers (no data) stay,
// an unknown root is 0.
double translated(const std::map<double, double>& etyma, double root) {
  // For example, with 7 → 3 in the map, root 7 gives 3, an unknown root 9 gives 0, and −1 stays
  // −1.
  if (root < 0) return root;
  auto it = etyma.find(root);
  return it == etyma.end() ? 0 : it->second;
}

// The wordlist's records by meaning number (file order), from record 2 on.
std::map<long, std::vector<uint32_t>> meaningRecords(WorkArea& w) {
  std::map<long, std::vector<uint32_t>> out;
  int number = fieldPos(w, "NUMBER");
  // Record 1 is skipped; records are grouped under their NUMBER cut to a long.
  for (uint32_t r = 2, c = w.recCount(); r <= c; ++r) {
    w.goTo(r);
    out[static_cast<long>(fieldNumber(w, number))].push_back(r);
  }
  return out;
}

// Writes the translated roots of the languages into the link file; false
// after "Input error".
bool translateLanguages(const std::string& stem, const std::vector<std::string>& languages) {
  std::map<double, double> etyma = etymonNumbers(stem + "et");
  KeepSelectedArea keep;
  int listArea = openTable(tableFileName(stem), "", true, true);
  int linkArea = listArea ? openTable(tableFileName(stem + "1"), "", true, false) : 0;
  if (!linkArea) {
    if (listArea) closeArea(listArea);
    return false;
  }
  WorkArea& w = *areaAt(listArea);
  WorkArea& link = *areaAt(linkArea);
  bool granted = false;
  link.lock(xb::rdd::LockKind::File, 0, granted);
  std::map<long, std::vector<uint32_t>> records = meaningRecords(w);
  bool ok = true;
  for (const std::string& language : languages) {
    // A field that is missing gives position 0, which is read as root 0, so a language absent from
    // the wordlist fails at meaning 1.
    int num = fieldPos(w, language + "NUM");
    int one = fieldPos(link, language + "NUM1"), two = fieldPos(link, language + "NUM2");
    for (long m = 1; m <= kMeanings && ok; ++m) {
      double first = 0, second = 0;
      for (uint32_t r : records[m]) {
        w.goTo(r);
        double root = num ? fieldNumber(w, num) : 0;
        if (root == 0) continue;
        // The first nonzero root is kept, and each later one overwrites second; for example roots
        // 0, 5, 8, 12 give first 5 and second 12.
        if (first == 0) first = root;
        else second = root;
      }
      // A meaning with no nonzero root stops the whole run with an error.
      if (first == 0) {
        closeArea(linkArea);
        closeArea(listArea);
        showError("Input error in " + language + ", number " + std::to_string(m) + "!");
        return false;
      }
      // Record m holds meaning m because link_all_languages appended the meanings in order.
      link.goTo(static_cast<uint32_t>(m));
      fieldPut(link, one, Item::integer(static_cast<int64_t>(translated(etyma, first))));
      // An absent second root stays 0 instead of being looked up, where it would also give 0.
      fieldPut(link, two, Item::integer(static_cast<int64_t>(second == 0 ? 0 : translated(etyma, second))));
    }
  }
  link.flush();
  closeArea(linkArea);
  closeArea(listArea);
  return ok;
}

// The languages of a family: the rows of its calc matrix.
std::vector<std::string> matrixRows(const std::string& stem) {
  std::vector<std::string> out;
  KeepSelectedArea keep;
  int area = openTable(tableFileName(stem + "calc"), "", true, true);
  if (!area) return out;
  WorkArea& m = *areaAt(area);
  // Column 1 is trimmed and upper-cased, so it matches field names built as the language plus
  // "NUM".
  for (m.goTop(); !m.eof(); m.skip(1)) out.push_back(xb::upperAscii(xb::trimmedSpaces(fieldText(m, 1))));
  closeArea(area);
  return out;
}

Item fnInterfamiliar(xb::Args&) {
  interfamiliar();
  return Item();
}

Item fnOnetransf(xb::Args& a) {
  return Item::logical(onetransf(std::string(a.strAt(0)), std::string(a.strAt(1))));
}

}  // namespace

bool link_all_languages(const std::string& wordlist, const std::string& ancestor) {
  std::string stem = stripExtension(wordlist);
  xb::rdd::AreaTable::global().closeAll();
  std::vector<std::string> fields;
  {
    KeepSelectedArea keep;
    int area = openTable(tableFileName(stem), "", true, true);
    if (!area) return false;
    fields = wordlist_languages();
    closeArea(area);
  }
  // For languages English and Dutch, the table holds NUMBER, ENGLISHNUM1, ENGLISHNUM2, DUTCHNUM1,
  // DUTCHNUM2 and FAMILY.
  std::vector<NewField> structure{{"NUMBER", 'N', 3, 0, ""}};
  for (const std::string& l : fields) {
    structure.push_back({xb::upperAscii(l) + "NUM1", 'N', 4, 0, ""});
    structure.push_back({xb::upperAscii(l) + "NUM2", 'N', 4, 0, ""});
  }
  structure.push_back({"FAMILY", 'C', 50, 0, ""});
  std::string link = tableFileName(stem + "1");
  if (!createTable(link, structure)) return false;
  {
    KeepSelectedArea keep;
    int area = openTable(link, "", false, false);
    if (!area) return false;
    WorkArea& t = *areaAt(area);
    for (int m = 1; m <= kMeanings; ++m) {
      t.append(true);
      fieldPut(t, 1, Item::integer(m));
      // The ancestor's name goes only into record 1, in the last field, FAMILY.
      if (m == 1) fieldPut(t, t.fieldCount(), Item::string(ancestor));
    }
    t.flush();
    closeArea(area);
  }
  // The languages translated are the calc matrix's rows, not the wordlist fields that shaped the
  // table.
  return translateLanguages(stem, matrixRows(stem));
}

bool onetransf(const std::string& wordlist, const std::string& languageIn) {
  std::string stem = stripExtension(wordlist);
  std::string language = xb::upperAscii(xb::trimmedSpaces(languageIn));
  {
    KeepSelectedArea keep;
    int area = openTable(tableFileName(stem + "1"), "", true, false);
    if (!area) return false;
    WorkArea& link = *areaAt(area);
    bool granted = false;
    link.lock(xb::rdd::LockKind::File, 0, granted);
    // Only fields that exist are zeroed, and they are zeroed in every record before they are
    // filled again.
    int one = fieldPos(link, language + "NUM1"), two = fieldPos(link, language + "NUM2");
    for (link.goTop(); !link.eof(); link.skip(1)) {
      if (one) fieldPut(link, one, Item::integer(0));
      if (two) fieldPut(link, two, Item::integer(0));
    }
    link.flush();
    closeArea(area);
  }
  return translateLanguages(stem, {language});
}

void interfamiliar() {
  // An empty name passes the check so that the user can leave the prompt.
  std::string wordlist = askFileName("Family: ", "prepinter.htm", "*.dbf", [](shell::ValueCell& cell, shell::Dialog&, size_t) {
    std::string name = xb::trimmedSpaces(cell.text);
    return name.empty() || isWordlist(name);
  });
  if (xb::trimmedSpaces(wordlist).empty()) return;
  // An empty stem means no table with that name was found.
  std::string stem = stripExtension(existingTable(tableFileName(wordlist)));
  if (stem.empty()) return;
  if (existingTable(stem + "et.dbf").empty()) {
    showWarning("You should first create an etymological file.");
    return;
  }
  if (existingTable(stem + "calc.dbf").empty()) {
    showWarning("Please do the calculations first.");
    return;
  }
  auto option = chooseFrom("Prepare options", "Choose from:", {"All languages", "Single language"});
  if (!option) return;
  if (*option == "Single language") {
    if (existingTable(stem + "1.dbf").empty()) {
      showWarning("Please process the whole family first.");
      return;
    }
    std::vector<std::string> names;
    {
      KeepSelectedArea keep;
      int area = openTable(stem + ".dbf", "", true, true);
      if (!area) return;
      // The choices are the wordlist's field names as they stand; onetransf upper-cases the one
      // picked.
      for (int f = 1; f <= areaAt(area)->fieldCount(); ++f) names.push_back(xb::trimmedSpaces(areaAt(area)->fieldName(f)));
      closeArea(area);
    }
    if (auto language = chooseFrom("Language choice", "Here is the list of languages", names)) onetransf(stem, *language);
    return;
  }
  std::string ancestor = xb::trimmedSpaces(askText("Enter name of the ancestor family: "));
  if (ancestor.empty()) {
    showWarning("Incorrect entry: please, repeat the procedure!");
    return;
  }
  // The result is not used; all areas are closed afterwards in either case.
  link_all_languages(stem, ancestor);
  xb::rdd::AreaTable::global().closeAll();
}

void registerInterfamiliarFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"INTERFAMILIAR", fnInterfamiliar, xb::kSideEffect},
      {"ONETRANSF", fnOnetransf, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
