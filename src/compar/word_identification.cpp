/*
 * Numbers cognate classes in a wordlist table. From the second record on, each record holds a
 * meaning number in field 1 and, per language, a word field (3, 5, ...) followed by its class
 * number field. ident opens and locks the table in area 1. prepare loads phoneme counts and pair
 * correspondences into the state current() holds, research numbers each record and pair, and
 * enumerate makes the numbers run on across meanings. identmenu runs this on the whole file or on
 * a two-language extract.
 */
#include "compar/word_identification.h"

#include <algorithm>
#include <map>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/phoneme_inventory.h"
#include "compar/phonemes.h"
#include "compar/table_access.h"
#include "db/table_backup.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

constexpr int kNoWord = -666;

struct Language {
  PhonemeInventory known;
  PhonemeCounts counts;
  // The phoneme's fraction of all counted phonemes, or 0 when nothing was counted.
  double share(const std::string& p) const {
    return counts.total ? static_cast<double>(counts.count(p)) / static_cast<double>(counts.total) : 0;
  }
};

struct Pair {
  double sameInitial = 0;
  std::string forward, backward;  // from the first to the second and back
};

// The working values of the last identification.
struct Identification {
  std::map<std::string, Language> languages;
  std::map<std::pair<std::string, std::string>, Pair> pairs;
  std::string x, y;  // the pair RESEARCH decides
};

// The state shared by prepare, research and CHECK. prepare replaces it whole, and research sets x
// and y for CHECK.
Identification& current() {
  static Identification id;
  return id;
}

// The word after a leading "-" and blanks.
std::string_view stem(std::string_view w) {
  // "- -ab" gives "ab"; a word of only dashes and blanks gives an empty view.
  size_t b = w.find_first_not_of("- ");
  return b == std::string_view::npos ? std::string_view() : w.substr(b);
}

// Compares only the first byte of each stem. When either stem is empty, n is 0 and the words count
// as matching.
bool sameFirstCharacter(std::string_view w1, std::string_view w2) {
  std::string_view a = stem(w1).substr(0, 1), b = stem(w2).substr(0, 1);
  size_t n = std::min(a.size(), b.size());
  return a.substr(0, n) == b.substr(0, n);
}

// One direction of the cognate test: the phonemes of w1 in X that find a
// correspondence among the phonemes of w2 in Y.
bool correspondingPhonemes(std::string_view w1, std::string_view w2, const Language& x, const Language& y,
                           const std::string& list, double sameInitial) {
  // Each phoneme P of w1 adds the weight once if some phoneme Q of w2 appears as ";P : Q;" in the
  // list. The weight is 1.1 when the pair's same-initial share is under 0.3. With 4 of 5 matched,
  // the ratio is 0.8 at weight 1, not above 0.83, but 4.4/5 = 0.88 at weight 1.1.
  std::vector<int> p1, p2;
  x.known.split(w1, p1);
  y.known.split(w2, p2);
  if (p1.empty()) return false;
  double weight = sameInitial < 0.3 ? 1.1 : 1, m = 0;
  std::string lastP, lastQ;
  for (int idP : p1) {
    lastP = x.known.phoneme(idP);
    for (int idQ : p2) {
      lastQ = y.known.phoneme(idQ);
      if (list.find(";" + lastP + " : " + lastQ + ";") != std::string::npos) {
        m += weight;
        break;
      }
    }
  }
  double ratio = m / static_cast<double>(p1.size());
  if (ratio > 0.83) return true;
  // A weaker match still passes when over 0.2 corresponds and two more things hold. First, w1's
  // last phoneme and the last Q looked at (its match, else w2's last phoneme) share a first byte.
  // Second, each is under a tenth of its language's counts.
  return ratio > 0.2 && !lastQ.empty() && lastP[0] == lastQ[0] && x.share(lastP) < 0.1 && y.share(lastQ) < 0.1;
}

// Words with the same first character pass at once. Otherwise the phoneme test is tried from x to
// y and back. An unknown language or pair gives false.
bool cognate(const std::string& w1In, const std::string& w2In, const std::string& x, const std::string& y) {
  std::string w1 = xb::trimmedSpaces(w1In), w2 = xb::trimmedSpaces(w2In);
  if (sameFirstCharacter(w1, w2)) return true;
  const Identification& id = current();
  auto lx = id.languages.find(x), ly = id.languages.find(y);
  auto pair = id.pairs.find({std::min(x, y), std::max(x, y)});
  if (lx == id.languages.end() || ly == id.languages.end() || pair == id.pairs.end()) return false;
  const Pair& p = pair->second;
  // forward runs from the smaller key language to the larger, so for x < y it is the list toward
  // y.
  const std::string& toY = x < y ? p.forward : p.backward;
  const std::string& toX = x < y ? p.backward : p.forward;
  return correspondingPhonemes(w1, w2, lx->second, ly->second, toY, p.sameInitial) ||
         correspondingPhonemes(w2, w1, ly->second, lx->second, toX, p.sameInitial);
}

// The cells of the identified table, record by record.
class Cells {
 public:
  // Every accessor first moves the work area to the record, so records may be read and written in
  // any order.
  explicit Cells(WorkArea& a) : a_(a) {}
  long number(uint32_t rec, int pos) {
    a_.goTo(rec);
    return static_cast<long>(fieldNumber(a_, pos));
  }
  std::string text(uint32_t rec, int pos) {
    a_.goTo(rec);
    return xb::trimmedSpaces(fieldText(a_, pos));
  }
  void put(uint32_t rec, int pos, long v) {
    a_.goTo(rec);
    fieldPut(a_, pos, Item::integer(v));
  }
  // Every number field (4, 6, ...) of the record holding `from` takes `to`.
  void renumber(uint32_t rec, long from, long to) {
    // Every language of the record that shares the old class follows the change.
    for (int f = 4; f <= a_.fieldCount(); f += 2)
      if (number(rec, f) == from) put(rec, f, to);
  }
  uint32_t records() { return a_.recCount(); }
  int fields() { return a_.fieldCount(); }
  int pos(const std::string& name) { return fieldPos(a_, name); }
  // The first record of its meaning.
  bool startsMeaning(uint32_t rec) { return rec <= 2 || number(rec, 1) != number(rec - 1, 1); }

 private:
  WorkArea& a_;
};

// Decides one pair on one record. Cognate words get the smaller of their nonzero numbers, merged
// through renumber; distinct words get different numbers. `meaning` carries the previous meaning
// number in and this record's number out.
void research(Cells& t, uint32_t rec, const std::string& x, const std::string& y, double& meaning) {
  int fx = t.pos(x), fy = t.pos(y);
  if (!fx || !fy || rec < 2 || rec > t.records()) return;
  double number = static_cast<double>(t.number(rec, 1));
  // local is 1 on a record whose meaning differs from the one passed in, and 2 otherwise.
  int local = number != meaning ? 1 : 2;
  meaning = number;
  std::string wx = t.text(rec, fx), wy = t.text(rec, fy);
  uint32_t rx = rec, ry = rec;
  // A word missing here is taken from the previous record of the meaning.
  if (wx.empty() && !wy.empty() && !t.startsMeaning(rec)) wx = t.text(rx = rec - 1, fx);
  else if (wy.empty() && !wx.empty() && !t.startsMeaning(rec)) wy = t.text(ry = rec - 1, fy);
  if (wx.empty() || wy.empty()) return;
  long nx = t.number(rx, fx + 1), ny = t.number(ry, fy + 1);
  // Both words already share a class on one record, so there is nothing to decide.
  if (rx == ry && nx == ny && nx != 0) return;
  Identification& id = current();
  id.x = x;
  id.y = y;
  if (cognate(wx, wy, x, y)) {
    // nx 3 and ny 0 give 3, and y takes 3. nx 3 and ny 2 give 2, and each field of x's record
    // holding 3 becomes 2. Both 0 give 1.
    long newX = nx == 0 ? (ny != 0 ? ny : 1) : (ny != 0 ? std::min(nx, ny) : nx);
    if (nx == 0) t.put(rx, fx + 1, newX);
    else t.renumber(rx, nx, newX);
    // Read again, because renumbering x's record also changes y's number when both sit on that
    // record.
    ny = t.number(ry, fy + 1);
    if (ny == 0) t.put(ry, fy + 1, newX);
    else t.renumber(ry, ny, std::min(newX, ny));
    return;
  }
  long newX = nx;
  // Both 0 on a meaning's first record give x 1 and y 2. nx 0 with ny 2 gives x 3 and keeps y. nx
  // 2 with ny 0 gives y 3.
  if (nx == 0) newX = ny != 0 ? ny + 1 : local;
  if (newX != nx) t.put(rx, fx + 1, newX);
  if (newX != 0 && (ny == newX || ny == 0)) t.put(ry, fy + 1, newX + 1);
}

// Adds to each positive number the largest number written for earlier meanings, and gives an
// unnumbered word offset + 1. Classes 1 and 2 of the first meaning stay, and class 1 of the next
// meaning becomes 3. Negative numbers, and zeros without a word, are left alone.
void enumerate(Cells& t) {
  long offset = 0, largest = 0;
  uint32_t last = t.records();
  for (uint32_t r = 2; r <= last; ++r) {
    for (int f = 4; f <= t.fields(); f += 2) {
      long n = t.number(r, f);
      long v = n > 0 ? n + offset : n == 0 && !t.text(r, f - 1).empty() ? offset + 1 : 0;
      if (v == 0) continue;
      t.put(r, f, v);
      largest = std::max(largest, v);
    }
    if (r == last || t.startsMeaning(r + 1)) offset = largest;
  }
  // The first record of each meaning then gets kNoWord in each number field still 0; after the
  // first pass, only wordless cells can still be 0.
  for (int f = 4; f <= t.fields(); f += 2)
    for (uint32_t r = 2; r <= last; ++r)
      if (t.startsMeaning(r) && t.number(r, f) == 0) t.put(r, f, kNoWord);
}

// The entries of the pair's column of a correspondence table (";a : b;").
std::pair<std::string, std::string> correspondenceLists(const std::string& corr, const std::string& field) {
  // Builds ";a : b;c : d;" and its mirror ";b : a;d : c;". Entries without " : " are skipped. A
  // missing table or field, or no entry, gives an empty pair, which prepare treats as no
  // correspondences.
  std::string forward = ";", backward = ";";
  KeepSelectedArea keep;
  int area = existingTable(corr).empty() ? 0 : openTable(corr, "", true, true);
  if (!area) return {};
  WorkArea& t = *areaAt(area);
  int pos = fieldPos(t, field);
  for (t.goTop(); pos && !t.eof(); t.skip(1)) {
    std::string entry = xb::trimmedSpaces(fieldText(t, pos));
    size_t colon = entry.find(" : ");
    if (colon == std::string::npos) continue;
    forward += entry + ";";
    backward += entry.substr(colon + 3) + " : " + entry.substr(0, colon) + ";";
  }
  closeArea(area);
  if (forward == ";") return {};
  return {forward, backward};
}

// The languages of the table (fields 3, 5, ...).
std::vector<std::string> languagesOf(WorkArea& a) {
  std::vector<std::string> out;
  for (int f = 3; f <= a.fieldCount(); f += 2) out.push_back(xb::upperAscii(xb::trimmedSpaces(a.fieldName(f))));
  return out;
}

// Inventories and correspondences of every language and pair; false after
// a message.
bool prepare(const std::string& file, Cells& t, const std::vector<std::string>& languages) {
  // Builds into a local value and moves it into current() only at the end, so a warning leaves the
  // previous identification untouched.
  Identification id;
  for (const std::string& l : languages) {
    std::string table = existingTable(phoneme_table(file, l));
    if (table.empty()) {
      showWarning(l + " not processed yet. Check your data.");
      return false;
    }
    Language& lang = id.languages[l];
    lang.counts = read_phoneme_table(table);
    lang.known = PhonemeInventory(lang.counts);
  }
  std::string corr = tableFileName(stripExtension(file) + "corr");
  for (size_t i = 0; i < languages.size(); ++i) {
    for (size_t j = i + 1; j < languages.size(); ++j) {
      // Pairs are keyed by their names in sorted order, as cognate looks them up.
      std::string x = std::min(languages[i], languages[j]), y = std::max(languages[i], languages[j]);
      Pair& p = id.pairs[{x, y}];
      int fx = t.pos(x), fy = t.pos(y);
      long same = 0, filled = 0;
      for (uint32_t r = 2; r <= t.records(); ++r) {
        std::string a = t.text(r, fx), b = t.text(r, fy);
        if (a.empty() && b.empty()) continue;
        ++filled;
        if (!a.empty() && !b.empty() && a[0] == b[0]) ++same;
      }
      // The share of records holding at least one of the two words where both start with the same
      // byte: 4 of 10 gives 0.4.
      p.sameInitial = filled ? static_cast<double>(same) / static_cast<double>(filled) : 0;
      std::tie(p.forward, p.backward) = correspondenceLists(corr, x + y);
      if (p.forward.empty()) {
        showWarning("No correspondences between " + x + " and " + y + ". Program aborted.");
        return false;
      }
    }
  }
  current() = std::move(id);
  return true;
}

void reportInUse(const std::string& table) {
  showError("The file " + table + " is being changed elsewhere; try again when it is free.");
}

// Sets every numeric field whose name ends in "NUM" to 0 in all records.
bool clearNumbers(const std::string& table) {
  KeepSelectedArea keep;
  int area = openTable(table, "", true, false);
  if (!area) return false;
  WorkArea& t = *areaAt(area);
  bool granted = false;
  // Without the file lock nothing is cleared, and the table is closed after a message.
  t.lock(xb::rdd::LockKind::File, 0, granted);
  if (!granted) {
    reportInUse(table);
    closeArea(area);
    return false;
  }
  for (t.goTop(); !t.eof(); t.skip(1))
    for (int f = 1; f <= t.fieldCount(); ++f) {
      const std::string& name = t.fields()[static_cast<size_t>(f - 1)].name;
      if (t.fields()[static_cast<size_t>(f - 1)].type == 'N' && name.size() >= 3 &&
          xb::upperAscii(name.substr(name.size() - 3)) == "NUM")
        fieldPut(t, f, Item::integer(0));
    }
  t.flush();
  closeArea(area);
  return true;
}

// The extract of two languages with its correspondence table; its name,
// or "" when it could not be written.
std::string makeExtract(const std::string& file, const std::string& l1, const std::string& l2) {
  // The extracts go in the wordlist's folder, named by the two languages in the given order. The
  // correspondence column uses their sorted names.
  std::string extract = tableFileName(folderOf(file) + l1 + l2);
  std::string corr = tableFileName(stripExtension(file) + "corr");
  std::string extractCorr = tableFileName(folderOf(file) + l1 + l2 + "corr");
  std::string field = std::min(l1, l2) + std::max(l1, l2);
  const std::vector<std::string> inputs{file, corr};
  // Returns "" when either target check fails, before any table is created.
  if (!targetApartFrom(extract, inputs) || !targetApartFrom(extractCorr, inputs)) return {};
  if (!createTable(extract, {{"NUMBER", 'N', 3, 0, ""}, {"WORD", 'C', 15, 0, ""}, {l1, 'C', 15, 0, ""},
                             {l1 + "NUM", 'N', 4, 0, ""}, {l2, 'C', 15, 0, ""}, {l2 + "NUM", 'N', 4, 0, ""}}) ||
      !createTable(extractCorr, {{field, 'C', 10, 0, ""}}))
    return {};
  KeepSelectedArea keep;
  auto copyRows = [](const std::string& from, const std::string& to, const std::vector<std::string>& names,
                     const std::vector<bool>& numeric) {
    int src = openTable(from, "", true, true);
    int dst = src ? openTable(to, "", false, false) : 0;
    if (!dst) {
      closeArea(src);
      return false;
    }
    WorkArea& s = *areaAt(src);
    WorkArea& d = *areaAt(dst);
    std::vector<int> pos;
    for (const std::string& n : names) pos.push_back(fieldPos(s, n));
    for (s.goTop(); !s.eof(); s.skip(1)) {
      d.append(true);
      for (size_t i = 0; i < names.size(); ++i) {
        // Numbers are cast to long, so any fraction is dropped.
        if (numeric[i]) fieldPut(d, static_cast<int>(i + 1), Item::integer(static_cast<long>(fieldNumber(s, pos[i]))));
        else fieldPut(d, static_cast<int>(i + 1), Item::string(fieldText(s, pos[i])));
      }
    }
    d.flush();
    closeArea(dst);
    closeArea(src);
    return true;
  };
  // The class numbers start at 0.
  if (!copyRows(file, extract, {"NUMBER", "WORD", l1, "", l2, ""}, {true, false, false, true, false, true}))
    return {};
  // Correspondence rows are copied only when that table exists and has the pair's column;
  // otherwise the extract's table stays empty.
  if (!existingTable(corr).empty()) {
    int src = openTable(corr, "", true, true);
    bool has = src && fieldPos(*areaAt(src), field);
    closeArea(src);
    if (has && !copyRows(corr, extractCorr, {field}, {false})) return {};
  }
  return extract;
}

void browse(const std::string& table) { shell::call_registered("BROWSENEW", {Item::string(table)}); }

Item fnIdentmenu(xb::Args& a) {
  identmenu(std::string(a.strAt(0)), xb::upperAscii(xb::trimmedSpaces(a.strAt(1))),
            xb::upperAscii(xb::trimmedSpaces(a.strAt(2))));
  return Item();
}

Item fnIdent(xb::Args& a) { return Item::logical(ident(std::string(a.strAt(0)))); }

Item fnCheck(xb::Args& a) { return Item::logical(check_cognate(std::string(a.strAt(0)), std::string(a.strAt(1)))); }

Item fnResearch(xb::Args& a) {
  double meaning = a.numAt(3);
  // A negative record number becomes 0, which research turns away. The meaning is written back
  // into the caller's fourth argument.
  research_record(static_cast<uint32_t>(std::max<int64_t>(0, a.intAt(0))),
                  xb::upperAscii(xb::trimmedSpaces(a.strAt(1))), xb::upperAscii(xb::trimmedSpaces(a.strAt(2))),
                  meaning);
  a.setRef(3, Item::number(meaning, 0));
  return Item();
}

Item fnEnumer(xb::Args&) {
  enumer();
  return Item();
}

}  // namespace

bool check_cognate(const std::string& w1, const std::string& w2) {
  // Uses the pair of the last research call that reached the cognate test.
  return cognate(w1, w2, current().x, current().y);
}

void research_record(uint32_t record, const std::string& x, const std::string& y, double& meaning) {
  // Works on the table open in area 1, and does nothing when none is.
  WorkArea* a = areaAt(1);
  if (!a) return;
  Cells t(*a);
  research(t, record, x, y, meaning);
}

void enumer() {
  WorkArea* a = areaAt(1);
  if (!a) return;
  Cells t(*a);
  enumerate(t);
}

bool ident(const std::string& fileIn) {
  std::string file = existingTable(tableFileName(fileIn));
  if (file.empty()) {
    showMessage("File not found!", "Error", xb::Buttons::Ok, xb::Icon::Error);
    return false;
  }
  selectArea(1);
  if (!openTableHere(file, true, false)) return false;
  WorkArea& a = *areaAt(1);
  bool granted = false;
  a.lock(xb::rdd::LockKind::File, 0, granted);
  // A refused lock shows its message and falls through to flush and close, returning false.
  if (!granted) reportInUse(file);
  Cells t(a);
  std::vector<std::string> languages = languagesOf(a);
  bool ok = granted && prepare(file, t, languages);
  if (ok) {
    double meaning = 0;
    for (uint32_t r = 2; r <= t.records(); ++r) {
      // Every pair of the record sees the meaning as it was before it.
      double before = meaning;
      for (size_t i = 0; i < languages.size(); ++i)
        for (size_t j = i + 1; j < languages.size(); ++j) {
          meaning = before;
          research(t, r, languages[i], languages[j], meaning);
        }
      // The next record's pairs compare against this record's meaning.
      meaning = static_cast<double>(t.number(r, 1));
    }
    enumerate(t);
  }
  a.flush();
  closeArea(1);
  return ok;
}

void identmenu(const std::string& fileIn, const std::string& l1, const std::string& l2) {
  std::string file = existingTable(tableFileName(fileIn));
  if (file.empty() || existingTable(tableFileName(stripExtension(file) + "corr")).empty()) {
    showWarning("File not processed.");
    return;
  }
  std::string two = "Just the " + l1 + "," + l2 + " languages";
  auto choice = chooseFrom("Identify words", "Choose from:", {"Whole file", two});
  if (!choice) return;
  xb::rdd::AreaTable::global().closeAll();
  if (*choice == two) {
    std::string extract = makeExtract(file, l1, l2);
    if (extract.empty()) {
      showError("The extract of " + l1 + " and " + l2 + " could not be written.");
      return;
    }
    if (ident(extract)) browse(extract);
    return;
  }
  // The backup is made before any change, so a failed step can restore it.
  if (!db::back_up_table(file)) {
    showError("The backup of " + file + " could not be written; nothing was changed.");
    return;
  }
  // The numbers are cleared before the identification; when it stops on a
  // message the wordlist gets its own numbers back.
  if (clearNumbers(file) && ident(file)) {
    browse(file);
    return;
  }
  xb::rdd::AreaTable::global().closeAll();
  if (!db::restore_table_backup(file))
    showError("The numbers of " + file + " could not be restored: its copy before the identification is " +
              stripExtension(file) + ".bak.");
}

void registerIdentificationFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"IDENTMENU", fnIdentmenu, xb::kSideEffect}, {"IDENT", fnIdent, xb::kSideEffect},
      {"RESEARCH", fnResearch, xb::kSideEffect},   {"CHECK", fnCheck},
      {"ENUMER", fnEnumer, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
