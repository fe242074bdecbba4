/*
 * Builds and reads the phoneme table of each language and the pair-count files. frequenc either
 * discovers phonemes by scanning a language's field with scanPhonemes (the first count) or, when a
 * table exists and the user agrees, re-splits each text with that table's own inventory;
 * writeInventory then stores the sorted counts. memcount reads both tables back into
 * PhonemeInventory objects and splits each record's two texts. Two PairTally objects count
 * same-class pairs in both directions before the .fon file is replaced. lxmphon is the menu entry
 * that picks two languages and hands them to these routines, to correspondences or to word
 * identification; the script functions wrap the same routines.
 */
#include "compar/phonemes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/correspondences.h"
#include "compar/phoneme_inventory.h"
#include "compar/table_access.h"
#include "compar/word_identification.h"
#include "runtime/core/blanks.h"
#include "runtime/core/file_replace.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/dialog_functions.h"
#include "shell/dialog_model.h"
#include "shell/registered_call.h"
#include "text/string_functions.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

constexpr std::string_view kSeparators = " ()-{}[],!#$%&*+;=";
// writeInventory refuses a count above this value, so it is never written into a field too narrow
// to hold it.
constexpr long kMaxCount = 9999;  // what <L>FREQ (N 4) holds

// Blanks, the punctuation of kSeparators, ASCII digits and '~' never belong to a phoneme:
// scanPhonemes skips them, and they end the phoneme before them.
bool isSkipped(unsigned char c) { return kSeparators.find(static_cast<char>(c)) != std::string_view::npos || (c >= '0' && c <= '9') || c == '~'; }

// ASCII letters, and the Cyrillic letters of font 0 (CP866 positions).
bool isLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF);
}

// Calls found(texts) for every record of the file (from record 2 when the
// first is a header) with the trimmed texts of the language fields, read
// in one pass; a field the table lacks reads as "". false when the table
// does not open.
template <size_t N, class Found>
bool forEachRecord(const std::string& file, const std::array<std::string, N>& languages, bool fromRecord2,
                   Found found) {
  KeepSelectedArea keep;
  int area = openTable(tableFileName(file), "", true, true);
  if (!area) return false;
  WorkArea& a = *areaAt(area);
  std::array<int, N> pos;
  // Field positions are looked up once per table, not once per record.
  for (size_t i = 0; i < N; ++i) pos[i] = fieldPos(a, languages[i]);
  std::array<std::string, N> raw;
  std::array<std::string_view, N> texts;
  for (uint32_t r = fromRecord2 ? 2 : 1, count = a.recCount(); r <= count; ++r) {
    a.goTo(r);
    for (size_t i = 0; i < N; ++i) {
      // raw keeps each field's text alive: the views handed to found point into it and stay valid
      // only until the next record is read.
      raw[i] = fieldText(a, pos[i]);
      std::string_view t = raw[i];
      size_t b = t.find_first_not_of(' ');
      // Only leading blanks are cut here; an all-blank field becomes an empty view.
      texts[i] = b == std::string_view::npos ? std::string_view() : t.substr(b);
    }
    found(texts);
  }
  closeArea(area);
  return true;
}

// Pair counts of two inventories in the order the pairs were first met:
// every phoneme of the first word with every phoneme of the second of the
// same class.
class PairTally {
 public:
  // slots_ is a dense from × to grid of indices into met_, holding -1 for a pair not met yet.
  PairTally(const PhonemeInventory& from, const PhonemeInventory& to)
      : from_(from), to_(to), slots_(from.size() * to.size(), -1) {}
  void add(const std::vector<int>& word1, const std::vector<int>& word2) {
    for (int a : word1)
      for (int b : word2) {
        // Only vowel–vowel and consonant–consonant pairs are counted.
        if (from_.vowel(a) != to_.vowel(b)) continue;
        // Example: with 2 phonemes in to, a = 3 and b = 1 use slot 3 × 2 + 1 = 7.
        int& slot = slots_[static_cast<size_t>(a) * to_.size() + static_cast<size_t>(b)];
        if (slot < 0) {
          slot = static_cast<int>(met_.size());
          met_.push_back({a, b, 0});
        }
        // Every occurrence counts: a phoneme that appears twice in word1 against one matching
        // phoneme of word2 adds 2 to that pair.
        ++met_[static_cast<size_t>(slot)].count;
      }
  }
  // The lines of the pair-count file.
  void write(std::string& text) const {
    char count[24];
    for (const Met& m : met_) {
      // The count is right-aligned in 10 columns, so 42 is written as eight blanks followed by 42.
      std::snprintf(count, sizeof count, "%10ld", m.count);
      text += from_.phoneme(m.a) + " " + to_.phoneme(m.b) + ": " + count + "\r\n";
    }
  }

 private:
  struct Met {
    int a, b;
    long count;
  };
  const PhonemeInventory& from_;
  const PhonemeInventory& to_;
  std::vector<int> slots_;  // a × |to| + b → index in met_
  std::vector<Met> met_;
};

// The phonemes of a text in the order met, as the first count of a
// language finds them.
template <class Found>
void scanPhonemes(std::string_view text, Found found) {
  size_t i = 0, n = text.size();
  // Bytes are read as unsigned so the Cyrillic range above 0x7F compares correctly.
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < n) {
    unsigned char c = at(i);
    if (isSkipped(c)) {
      ++i;
      continue;
    }
    // Any byte that is not skipped starts a phoneme; a byte outside the letter ranges starts a
    // phoneme of just that byte.
    size_t start = i++;
    if (isLetter(c)) {
      // A letter d takes a following z with it, so "dz" is one phoneme whatever comes next.
      if (c == 'd' && i < n && text[i] == 'z') ++i;
      while (i < n && !isSkipped(at(i))) {
        unsigned char next = at(i);
        // Non-letter bytes after the start are taken into the phoneme, and so is h when the
        // phoneme's first byte is not a vowel; any other letter starts the next phoneme. Example:
        // if k is no vowel, "khaa" gives "kh", "a", "a".
        bool takes = !isLetter(next) || (next == 'h' && !is_vowel_phoneme(text.substr(start, i - start)));
        if (!takes) break;
        ++i;
      }
    }
    found(text.substr(start, i - start));
  }
}


// Writes the phoneme table, sorted on the phoneme; false (after a message)
// for a count that does not fit.
bool writeInventory(const std::string& table, const std::string& language,
                    std::vector<std::pair<std::string, long>> counts) {
  // All counts are checked before the table is created, so a count that does not fit leaves any
  // former table untouched.
  for (const auto& [p, n] : counts) {
    if (n > kMaxCount) {
      showError("Phoneme " + p + " of " + language + " occurs " + std::to_string(n) +
                " times: more than the frequency field holds.");
      return false;
    }
  }
  // The pairs sort on the phoneme text first; the phonemes are distinct here, so the counts never
  // decide the order.
  std::sort(counts.begin(), counts.end());
  if (!createTable(table, {{language, 'C', 5, 0, ""}, {language + "FREQ", 'N', 4, 0, ""}})) return false;
  KeepSelectedArea keep;
  int area = openTable(table, "", false, false);
  if (!area) return false;
  WorkArea& t = *areaAt(area);
  for (const auto& [p, n] : counts) {
    t.append(true);
    fieldPut(t, 1, Item::string(p));
    fieldPut(t, 2, Item::integer(n));
  }
  t.flush();
  closeArea(area);
  return true;
}

Item fnSpfill(xb::Args& a) { return Item::string(spfill(a.strAt(0), a.strAt(1))); }

// PHCOUNT(split 1, split 2, inventory 1, inventory 2, counts): counts is
// an array of {pair, count}.
Item fnPhcount(xb::Args& a) {
  // The script's array is converted, updated by phcount, then rebuilt in place so the caller sees
  // the new totals; if argument 5 is not an array, nothing is written back.
  PairCounts counts = pair_counts_from(a[4]);
  phcount(a.strAt(0), a.strAt(1), a.strAt(2), a.strAt(3), counts);
  if (xb::ArrayObj* arr = a[4].asArray()) {
    arr->items.clear();
    for (const auto& [pair, n] : counts) arr->items.push_back(Item::array({Item::string(pair), Item::integer(n)}));
  }
  return Item();
}

Item fnFrequenc(xb::Args& a) {
  // The language is trimmed and upper-cased before it names both the field and the table.
  return Item::logical(frequenc(std::string(a.strAt(0)), xb::upperAscii(xb::trimmedSpaces(a.strAt(1)))));
}

Item fnMemcount(xb::Args& a) {
  return Item::logical(memcount(xb::upperAscii(xb::trimmedSpaces(a.strAt(0))),
                                xb::upperAscii(xb::trimmedSpaces(a.strAt(1))), std::string(a.strAt(2))));
}

Item fnLxmphon(xb::Args& a) {
  lxmphon(static_cast<int>(a.intAt(0, 1)));
  return Item();
}

}  // namespace

long PhonemeCounts::count(const std::string& p) const {
  // This is a linear search; a phoneme absent from the table counts 0.
  for (const auto& [q, n] : phonemes)
    if (q == p) return n;
  return 0;
}

std::string PhonemeCounts::inventory() const {
  std::string out = " ";
  // Phonemes {a, ts} give " a ts ", the form that fromText and spfill read.
  for (const auto& [p, n] : phonemes) out += p + " ";
  return out;
}

bool is_vowel_phoneme(std::string_view phoneme) {
  // Only the first byte decides, so "" is never a vowel phoneme.
  return !phoneme.empty() && text::is_vowel_byte(static_cast<unsigned char>(phoneme[0]));
}

std::string phoneme_table(const std::string& file, const std::string& language) {
  // folderOf keeps the analysed file's folder, so the table for language EN is "ENfr" in that
  // folder, named through tableFileName.
  return tableFileName(folderOf(file) + language + "fr");
}

PhonemeCounts read_phoneme_table(const std::string& table) {
  PhonemeCounts c;
  KeepSelectedArea keep;
  // A missing table gives empty counts with total 0 instead of an open error.
  int area = existingTable(table).empty() ? 0 : openTable(table, "", true, true);
  if (!area) return c;
  WorkArea& t = *areaAt(area);
  for (t.goTop(); !t.eof(); t.skip(1)) {
    std::string p = xb::trimmedSpaces(fieldText(t, 1));
    // Rows with a blank phoneme are skipped and add nothing to total.
    if (p.empty()) continue;
    c.phonemes.emplace_back(p, static_cast<long>(fieldNumber(t, 2)));
    c.total += c.phonemes.back().second;
  }
  closeArea(area);
  return c;
}

std::vector<std::string> scan_phonemes(std::string_view text) {
  std::vector<std::string> out;
  scanPhonemes(text, [&](std::string_view p) { out.emplace_back(p); });
  return out;
}

std::vector<std::string> split_phonemes(std::string_view split) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < split.size()) {
    // Runs of blanks are skipped, so "  a  b " gives {a, b} and an all-blank text gives nothing.
    size_t b = split.find_first_not_of(' ', i);
    if (b == std::string_view::npos) break;
    size_t e = split.find(' ', b);
    out.emplace_back(split.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    i = e == std::string_view::npos ? split.size() : e;
  }
  return out;
}

std::string spfill(std::string_view word, std::string_view inventory) {
  PhonemeInventory known = PhonemeInventory::fromText(inventory);
  std::vector<int> ids;
  known.split(word, ids);
  // Example: inventory " t ts " and the word "tsa" give " ts "; a word with no known phoneme gives
  // " ".
  std::string out = " ";
  for (int id : ids) out += known.phoneme(id) + " ";
  return out;
}

void phcount(std::string_view split1, std::string_view split2, std::string_view inventory1,
             std::string_view inventory2, PairCounts& counts) {
  PhonemeInventory known1 = PhonemeInventory::fromText(inventory1), known2 = PhonemeInventory::fromText(inventory2);
  std::unordered_map<std::string, size_t> index;
  // Existing pairs are indexed by their text so new counts add to them; if a pair appears twice,
  // only its first entry is incremented.
  for (size_t i = 0; i < counts.size(); ++i) index.emplace(counts[i].first, i);
  for (const std::string& a : split_phonemes(split1)) {
    int idA = known1.find(a);
    // Phonemes unknown to their inventory are dropped, so a split does not have to match its
    // inventory exactly.
    if (idA < 0) continue;
    for (const std::string& b : split_phonemes(split2)) {
      int idB = known2.find(b);
      if (idB < 0 || known1.vowel(idA) != known2.vowel(idB)) continue;
      // The key is "<a> <b>"; a pair not met before is appended with count 0 and then incremented.
      auto [it, fresh] = index.emplace(a + " " + b, counts.size());
      if (fresh) counts.emplace_back(it->first, 0);
      ++counts[it->second].second;
    }
  }
}

PairCounts pair_counts_from(const Item& list) {
  PairCounts out;
  for (const Item& e : list.elements())
    if (e.arrayLen() >= 2) out.emplace_back(e.elements()[0].asString(), e.elements()[1].asInt());
  return out;
}

bool frequenc(const std::string& file, const std::string& language) {
  std::string table = phoneme_table(file, language);
  std::vector<std::pair<std::string, long>> counts;
  if (!existingTable(table).empty()) {
    // Declining keeps the existing table and returns false without a message.
    if (showMessage("Recalculate phoneme frequencies for " + language + "?", language + " processed",
                    xb::Buttons::YesNo, xb::Icon::Question) != xb::ID_YES)
      return false;
    // The recount keeps the table's own inventory: every known phoneme is written again, with 0
    // when it no longer occurs, and text pieces outside the inventory are skipped by split.
    PhonemeInventory known(read_phoneme_table(existingTable(table)));
    for (size_t id = 0; id < known.size(); ++id) counts.emplace_back(known.phoneme(static_cast<int>(id)), 0);
    std::vector<int> ids;
    forEachRecord<1>(file, {language}, false, [&](const auto& text) {
      known.split(text[0], ids);
      for (int id : ids) ++counts[static_cast<size_t>(id)].second;
    });
  } else {
    PhonemeInventory met;
    forEachRecord<1>(file, {language}, false, [&](const auto& text) {
      scanPhonemes(text[0], [&](std::string_view p) {
        // add returns a fresh id only for a phoneme not met before; only then does id equal
        // counts.size(), so counts stays in id order.
        size_t id = static_cast<size_t>(met.add(p));
        if (id == counts.size()) counts.emplace_back(met.phoneme(static_cast<int>(id)), 0);
        ++counts[id].second;
      });
    });
  }
  return writeInventory(table, language, std::move(counts));
}

bool memcount(const std::string& l1In, const std::string& l2In, const std::string& file) {
  // The languages are put in alphabetical order so the file name and the direction of the first
  // block do not depend on the order the caller gives.
  std::string l1 = std::min(l1In, l2In), l2 = std::max(l1In, l2In);
  shell::status_text("Calculating phoneme frequencies...");
  PhonemeInventory known1(read_phoneme_table(phoneme_table(file, l1)));
  PhonemeInventory known2(read_phoneme_table(phoneme_table(file, l2)));
  PairTally a(known1, known2), b(known2, known1);
  std::vector<int> w1, w2;
  // Record 1 is skipped as a header, and a record where either language is blank adds no pairs.
  forEachRecord<2>(file, {l1, l2}, true, [&](const auto& texts) {
    if (texts[0].empty() || texts[1].empty()) return;
    known1.split(texts[0], w1);
    known2.split(texts[1], w2);
    a.add(w1, w2);
    // Both directions are counted from the same word pairs; the second tally lists pairs with the
    // L2 phoneme first, in its own order of first meeting.
    b.add(w2, w1);
  });
  std::string text;
  a.write(text);
  text += "###\r\n";
  b.write(text);
  // Example: languages EN and FR give "enfr.fon" in the family's folder.
  std::string fon = folderOf(file) + lowerCase(l1 + l2) + ".fon";
  // A write that fails (a full disk) keeps the former counts whole.
  const bool ok = xb::replaceFileContents(fon, text);
  shell::status_text("");
  return ok;
}

void lxmphon(int mode) {
  static const char* const kHelp[] = {"phonanal.htm", "soundcorr.htm", "idwords.htm"};
  // Modes outside 1 to 3 do nothing; the mode also picks the help page.
  if (mode < 1 || mode > 3) return;
  // All work areas are closed before the family is chosen.
  xb::rdd::AreaTable::global().closeAll();
  std::string file = askFileName("Family: ", kHelp[mode - 1], "*.dbf;*");
  if (xb::trimmedSpaces(file).empty()) return;
  std::string table = existingTable(tableFileName(file));
  if (table.empty()) {
    showMessage("File not found!", "Error", xb::Buttons::Ok, xb::Icon::Error);
    return;
  }
  std::vector<std::string> candidates;
  {
    KeepSelectedArea keep;
    int area = openTable(table, "", true, true);
    if (!area) return;
    WorkArea& a = *areaAt(area);
    // When a table starts with NUMBER and WORD fields, those two are skipped as non-language
    // fields.
    int from = a.fieldCount() >= 2 && a.fieldName(1) == "NUMBER" && a.fieldName(2) == "WORD" ? 3 : 1;
    for (int f = from; f <= a.fieldCount(); ++f) {
      std::string name = xb::trimmedSpaces(a.fieldName(f));
      // Candidates are character fields whose trimmed names are at most four characters long.
      if (a.fields()[static_cast<size_t>(f - 1)].type == 'C' && name.size() <= 4) candidates.push_back(name);
    }
    closeArea(area);
  }
  // Every mode needs at least two languages.
  if (candidates.size() < 2) {
    showWarning("Not enough data for analysis. Press any key...");
    return;
  }
  shell::ItemExtra choices;
  choices.choices = candidates;
  shell::ValueCell preset1, preset2;
  preset1.text = candidates[0];
  preset2.text = candidates[1];
  std::vector<shell::DialogItem> items{shell::dialog_item_new(shell::DI_LIST, "Language 1:", preset1, choices),
                                      shell::dialog_item_new(shell::DI_LIST, "Language 2:", preset2, choices)};
  auto v = shell::dialog_run("Choose two of " + stripExtension(nameOf(table)) + " languages", "", std::move(items));
  if (!v) return;
  std::string first = xb::upperAscii(xb::trimmedSpaces(v->at(0).text));
  std::string second = xb::upperAscii(xb::trimmedSpaces(v->at(1).text));
  if (mode == 2) {
    // correspond receives the pair both in alphabetical order and in the order chosen.
    correspond(table, std::min(first, second), std::max(first, second), first, second);
    return;
  }
  if (mode == 3) {
    identmenu(table, std::min(first, second), std::max(first, second));
    return;
  }
  for (const std::string& language : {first, second})
    if (frequenc(table, language)) shell::call_registered("BROWSENEW", {Item::string(phoneme_table(table, language))});
}

void registerPhonemeFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"LXMPHON", fnLxmphon, xb::kSideEffect},   {"FREQUENC", fnFrequenc, xb::kSideEffect},
      {"SPFILL", fnSpfill},                      {"PHCOUNT", fnPhcount},
      {"MEMCOUNT", fnMemcount, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
