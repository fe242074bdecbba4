/*
 * Copies values between comparative tables. transfer moves one text field from a source table into
 * a target table, placing each value by a numeric key, and proto does the same with a family's
 * reconstructions into a destination column. Both open their tables through TransferTables and
 * index the target's records by key with KeyGroups, which they keep current as they append.
 * unitrans, roottran and uniproto are interactive commands that ask for files and options, check
 * them, and then call transfer or proto once per chosen language or family.
 */
#include "compar/file_transfers.h"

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

// The records of a table by key (file order), kept up to date while
// records are appended.
class KeyGroups {
 public:
  // Indexes every target record once by its key value, in record order, so lookups never rescan
  // the table; the table is left on its last record.
  KeyGroups(WorkArea& t, int keyPos) : t_(t), keyPos_(keyPos) {
    for (uint32_t r = 1, c = t.recCount(); r <= c; ++r) {
      t.goTo(r);
      groups_[fieldNumber(t, keyPos)].push_back(r);
    }
  }
  const std::vector<uint32_t>* find(double key) const {
    auto it = groups_.find(key);
    return it == groups_.end() ? nullptr : &it->second;
  }
  // Appends a record with the key; it is the current record.
  void append(double key) {
    // The new record's number joins its key's group after the key is written, so a later find in
    // the same run sees it.
    t_.append(true);
    fieldPut(t_, keyPos_, Item::integer(static_cast<int64_t>(key)));
    groups_[key].push_back(t_.recNo());
  }

 private:
  WorkArea& t_;
  int keyPos_;
  std::map<double, std::vector<uint32_t>> groups_;
};

// The two tables of a transfer, opened shared and closed again.
struct TransferTables {
  // Declared first, keep is destroyed last, after the destructor body has flushed and closed both
  // areas.
  KeepSelectedArea keep;
  int source = 0, target = 0;
  TransferTables(const std::string& s, const std::string& t) {
    source = openTable(tableFileName(s), "_SYSTRANSFER1", true, true);
    // The target is opened only when the source opened, shared and writable, and is then
    // file-locked; ok() is false when either open failed.
    target = source ? openTable(tableFileName(t), "_SYSTRANSFER2", true, false) : 0;
    if (target) {
      bool granted = false;
      areaAt(target)->lock(xb::rdd::LockKind::File, 0, granted);
    }
  }
  ~TransferTables() {
    if (target) {
      // Flushing before closing writes out the appended and changed records.
      areaAt(target)->flush();
      closeArea(target);
    }
    if (source) closeArea(source);
  }
  bool ok() const { return source && target; }
};

// The language fields a transfer option chooses: all, or the one asked for.
std::vector<std::string> chooseLanguages(const std::vector<std::string>& all, const char* allText,
                                         const char* singleText, const std::string& question) {
  // Cancelling the choice returns no languages, so callers transfer nothing; a blank answer to the
  // single-language question does the same.
  auto option = chooseFrom("Transfer options", "Transfer options", {allText, singleText});
  if (!option) return {};
  if (*option == allText) return all;
  // The single language is trimmed and upper-cased before it is used as a field name.
  std::string language = xb::upperAscii(xb::trimmedSpaces(askText(question)));
  if (language.empty()) return {};
  return {language};
}

// Form validator that accepts any non-blank entry; whether the file exists is checked later by the
// command.
bool existingFile(shell::ValueCell& cell, shell::Dialog&, size_t) { return !xb::trimmedSpaces(cell.text).empty(); }

Item fnTransfer(xb::Args& a) {
  return Item::logical(transfer(std::string(a.strAt(0)), std::string(a.strAt(1)), std::string(a.strAt(2)),
                                std::string(a.strAt(3)), std::string(a.strAt(4))));
}

Item fnProto(xb::Args& a) { return Item::logical(proto(std::string(a.strAt(0)), std::string(a.strAt(1)))); }

Item fnUnitrans(xb::Args&) {
  unitrans();
  return Item();
}
Item fnUniproto(xb::Args&) {
  uniproto();
  return Item();
}
Item fnRoottran(xb::Args&) {
  roottran();
  return Item();
}

}  // namespace

bool transfer(const std::string& source, const std::string& target, const std::string& field,
              const std::string& sourceKey, const std::string& targetKey) {
  TransferTables tables(source, target);
  if (!tables.ok()) return false;
  WorkArea& s = *areaAt(tables.source);
  WorkArea& t = *areaAt(tables.target);
  int sField = fieldPos(s, field), sKey = fieldPos(s, sourceKey);
  int tField = fieldPos(t, field), tKey = fieldPos(t, targetKey);
  if (!sField || !sKey || !tField || !tKey) return false;
  KeyGroups groups(t, tKey);
  // Starts at record 2 because record 1 of a wordlist holds the dates of fixation and record 1 of
  // an etymostatistical file names the families.
  for (uint32_t r = 2, c = s.recCount(); r <= c; ++r) {
    s.goTo(r);
    double key = fieldNumber(s, sKey);
    // Keys of 0 (not entered) and below 0 (no data) are never transferred.
    if (key <= 0) continue;
    std::string text = xb::trimmedSpaces(fieldText(s, sField));
    const std::vector<uint32_t>* group = groups.find(key);
    if (!group) {
      // A key with no target records yet gets a new record holding the key and the text.
      groups.append(key);
      fieldPut(t, tField, Item::string(text));
      continue;
    }
    bool present = false;
    for (uint32_t rec : *group) {
      t.goTo(rec);
      present = present || xb::trimmedSpaces(fieldText(t, tField)) == text;
    }
    // Text already present anywhere in the key's group is not copied again, so repeating a
    // transfer adds nothing.
    if (present) continue;
    // The key's first record, else its next one, when empty; else a new one.
    std::optional<uint32_t> empty;
    // Only the first two records of a group are checked for an empty field. Example: key 7 with
    // records 3 ("voda") and 9 (empty) and the text "aqua" puts it into 9; had 9 been filled, a
    // new record with key 7 would be appended.
    for (size_t k = 0; k < group->size() && k < 2 && !empty; ++k) {
      t.goTo((*group)[k]);
      if (xb::trimmedSpaces(fieldText(t, tField)).empty()) empty = (*group)[k];
    }
    if (empty) t.goTo(*empty);
    else groups.append(key);
    fieldPut(t, tField, Item::string(text));
  }
  return true;
}

bool proto(const std::string& family, const std::string& destination) {
  // The destination column is the family's bare name in upper case, e.g. "/d/slav.dbf" gives SLAV,
  // with its root numbers in SLAVNUM.
  std::string column = xb::upperAscii(nameOf(stripExtension(family)));
  TransferTables tables(stripExtension(family) + "et", destination);
  if (!tables.ok()) return false;
  WorkArea& e = *areaAt(tables.source);
  WorkArea& d = *areaAt(tables.target);
  int prnum = fieldPos(e, "PRNUM"), eProto = fieldPos(e, "PROTO"), eNumber = fieldPos(e, "NUMBER");
  int dNumber = fieldPos(d, "NUMBER"), dColumn = fieldPos(d, column), dColumnNum = fieldPos(d, column + "NUM");
  if (!prnum || !eProto || !dNumber || !dColumn) return false;
  KeyGroups groups(d, dNumber);
  // Unlike transfer, every record from 1 on is read, and the PRNUM of each etymological record is
  // the key matched against the destination's NUMBER.
  for (uint32_t r = 1, c = e.recCount(); r <= c; ++r) {
    e.goTo(r);
    double p = fieldNumber(e, prnum);
    if (p <= 0) continue;
    std::string text = xb::trimmedSpaces(fieldText(e, eProto));
    Item number = e.getValue(eNumber);
    const std::vector<uint32_t>* group = groups.find(p);
    if (group) {
      bool present = false;
      for (uint32_t rec : *group) {
        d.goTo(rec);
        present = present || xb::trimmedSpaces(fieldText(d, dColumn)) == text;
      }
      if (present) continue;
      d.goTo(group->front());
      // Only the group's first record can be reused: when its column is already filled, a new
      // record is appended, whatever the later records hold.
      if (!xb::trimmedSpaces(fieldText(d, dColumn)).empty()) groups.append(p);
    } else {
      groups.append(p);
    }
    fieldPut(d, dColumn, Item::string(text));
    // The etymological NUMBER goes into <column>NUM only when both fields exist; otherwise only
    // the text is written.
    if (dColumnNum && eNumber) fieldPut(d, dColumnNum, number);
  }
  return true;
}

void unitrans() {
  std::string wordlist = askFileName("Enter name of family", "cretrans.htm", "*.dbf;*", existingFile);
  // isWordlist reports a table that is not a wordlist itself; an empty name returns silently.
  if (wordlist.empty() || !isWordlist(wordlist)) return;
  std::string et = stripExtension(wordlist) + "et";
  if (existingTable(tableFileName(et)).empty()) {
    showWarning("Please create the etymological file first.");
    return;
  }
  std::vector<std::string> languages;
  {
    KeepSelectedArea keep;
    if (!openTable(tableFileName(wordlist), "", true, true)) return;
    languages = wordlist_languages();
    closeArea(currentAreaNumber());
  }
  for (const std::string& l : chooseLanguages(languages, "All languages", "Single language", "Language? "))
    transfer(wordlist, et, l, l + "num", "number");
}

void roottran() {
  std::string file = askFileName("Enter file name", "cretrans.htm", "*.dbf;*", existingFile);
  if (file.empty() || !isEtStat(file)) return;
  std::string dir = folderOf(existingTable(tableFileName(file)));
  std::vector<std::string> all;
  {
    KeepSelectedArea keep;
    int area = openTable(tableFileName(file), "", true, true);
    if (!area) return;
    // Field 1 is PRNUM, so the language fields start at 2.
    for (int f = 2; f <= areaAt(area)->fieldCount(); ++f) all.push_back(xb::trimmedSpaces(areaAt(area)->fieldName(f)));
    closeArea(area);
  }
  std::vector<std::string> chosen = chooseLanguages(all, "All languages", "Single language", "Language: ");
  // single is true only when one language was picked out of several; it selects the wording of the
  // warning.
  bool single = chosen.size() == 1 && all.size() != 1;
  std::vector<std::pair<std::string, std::string>> families;  // language, etymological file
  for (const std::string& language : chosen) {
    std::string family;
    {
      KeepSelectedArea keep;
      int area = openTable(tableFileName(file), "", true, false);
      if (!area) return;
      WorkArea& a = *areaAt(area);
      a.goTo(1);
      int pos = fieldPos(a, language);
      family = pos ? xb::trimmedSpaces(fieldText(a, pos)) : std::string();
      // A family name that is blank or starts below 'A' (a digit or punctuation, for example) is
      // asked for and written back into record 1 under a file lock.
      if (pos && (family.empty() || static_cast<unsigned char>(family[0]) < 'A')) {
        family = xb::trimmedSpaces(askText("Please enter the name of the family, where " + language + " belongs: "));
        bool granted = false;
        a.lock(xb::rdd::LockKind::File, 0, granted);
        a.goTo(1);
        fieldPut(a, pos, Item::string(family));
        a.flush();
      }
      closeArea(area);
    }
    // A family named in the file is looked for beside it, and used only as
    // an etymological file.
    std::string et = family.empty() ? std::string()
                                    : (family.find('/') == std::string::npos ? dir : std::string()) + lowerCase(family) + "et";
    std::string checked = et;
    // Every chosen language's family is checked before any transfer runs, so one bad entry stops
    // the command with nothing copied.
    if (et.empty() || existingTable(tableFileName(et)).empty() || !isEtymList(checked)) {
      showWarning(single ? "The parent family for " + language + " must be entered in the first record."
                         : "The parent family for " + language + " is incorrectly entered in the first record.");
      return;
    }
    families.emplace_back(language, et);
  }
  // Roots are placed by PRNUM in both files, from record 2 of the etymostatistical file on.
  for (const auto& [language, et] : families) transfer(file, et, language, "prnum", "prnum");
}

void uniproto() {
  std::string destination = askFileName("Destination file", "cretrans.htm", "*.dbf;*", existingFile);
  if (destination.empty()) return;
  if (existingTable(tableFileName(destination)).empty()) {
    showWarning("Please create the " + destination + " file first.");
    return;
  }
  std::string dir = folderOf(existingTable(tableFileName(destination)));
  auto option = chooseFrom("Transfer options", "Transfer options", {"All protolanguages", "Single protolanguage"});
  if (!option) return;
  std::vector<std::string> families;
  if (*option == "Single protolanguage") {
    std::string family = xb::trimmedSpaces(askText("Which one? "));
    if (family.empty()) return;
    // A bare family name is looked for in the destination's folder.
    if (family.find('/') == std::string::npos) family = dir + family;
    std::string checked = family;
    if (existingTable(tableFileName(family)).empty()) {
      showWarning("Source file not found!");
      return;
    }
    if (!isWordlist(checked)) return;
    if (existingTable(tableFileName(stripExtension(family) + "et")).empty()) {
      showWarning("Please create the etymological file first.");
      return;
    }
    families.push_back(family);
  } else {
    KeepSelectedArea keep;
    int area = openTable(tableFileName(destination), "", true, true);
    if (!area) return;
    for (int f = 1; f <= areaAt(area)->fieldCount(); ++f) {
      std::string name = xb::trimmedSpaces(areaAt(area)->fieldName(f));
      // Fields of at most four characters are taken as family names, e.g. SLAV becomes
      // "<dir>slav"; NUMBER and SLAVNUM are longer and so skipped.
      if (name.size() <= 4) families.push_back(dir + lowerCase(name));
    }
    closeArea(area);
  }
  for (const std::string& f : families) proto(f, destination);
  // Closes every open work area afterwards, not only the ones this command opened.
  xb::rdd::AreaTable::global().closeAll();
}

void registerTransferFunctions() {
  // All five are registered with kSideEffect; each of them can write to tables.
  static constexpr xb::FuncDef kFunctions[] = {
      {"TRANSFER", fnTransfer, xb::kSideEffect}, {"PROTO", fnProto, xb::kSideEffect},
      {"UNITRANS", fnUnitrans, xb::kSideEffect}, {"UNIPROTO", fnUniproto, xb::kSideEffect},
      {"ROOTTRAN", fnRoottran, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
