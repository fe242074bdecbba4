#include "compar/phonemes.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/correspondences.h"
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
constexpr long kMaxCount = 9999;  // what <L>FREQ (N 4) holds

bool isSkipped(unsigned char c) { return kSeparators.find(static_cast<char>(c)) != std::string_view::npos || (c >= '0' && c <= '9') || c == '~'; }

// ASCII letters, and the Cyrillic letters of font 0 (CP866 positions).
bool isLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF);
}

bool known(std::string_view inventory, std::string_view phoneme) {
  std::string needle = " " + std::string(phoneme) + " ";
  return inventory.find(needle) != std::string_view::npos;
}

// The texts of a language field in every record of the file.
std::vector<std::string> languageTexts(const std::string& file, const std::string& language, bool fromRecord2) {
  std::vector<std::string> out;
  KeepSelectedArea keep;
  int area = openTable(tableFileName(file), "", true, true);
  if (!area) return out;
  WorkArea& a = *areaAt(area);
  int pos = fieldPos(a, language);
  for (uint32_t r = fromRecord2 ? 2 : 1, c = a.recCount(); pos && r <= c; ++r) {
    a.goTo(r);
    out.push_back(xb::trimmedSpaces(fieldText(a, pos)));
  }
  closeArea(area);
  return out;
}

// Writes the phoneme table, sorted on the phoneme; false (after a message)
// for a count that does not fit.
bool writeInventory(const std::string& table, const std::string& language,
                    std::vector<std::pair<std::string, long>> counts) {
  for (const auto& [p, n] : counts) {
    if (n > kMaxCount) {
      showError("Phoneme " + p + " of " + language + " occurs " + std::to_string(n) +
                " times: more than the frequency field holds.");
      return false;
    }
  }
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
  PairCounts counts = pair_counts_from(a[4]);
  phcount(a.strAt(0), a.strAt(1), a.strAt(2), a.strAt(3), counts);
  if (xb::ArrayObj* arr = a[4].asArray()) {
    arr->items.clear();
    for (const auto& [pair, n] : counts) arr->items.push_back(Item::array({Item::string(pair), Item::integer(n)}));
  }
  return Item();
}

Item fnFrequenc(xb::Args& a) {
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
  for (const auto& [q, n] : phonemes)
    if (q == p) return n;
  return 0;
}

std::string PhonemeCounts::inventory() const {
  std::string out = " ";
  for (const auto& [p, n] : phonemes) out += p + " ";
  return out;
}

bool is_vowel_phoneme(std::string_view phoneme) {
  return !phoneme.empty() && text::is_vowel_byte(static_cast<unsigned char>(phoneme[0]));
}

std::string phoneme_table(const std::string& file, const std::string& language) {
  return tableFileName(folderOf(file) + language + "fr");
}

PhonemeCounts read_phoneme_table(const std::string& table) {
  PhonemeCounts c;
  KeepSelectedArea keep;
  int area = existingTable(table).empty() ? 0 : openTable(table, "", true, true);
  if (!area) return c;
  WorkArea& t = *areaAt(area);
  for (t.goTop(); !t.eof(); t.skip(1)) {
    std::string p = xb::trimmedSpaces(fieldText(t, 1));
    if (p.empty()) continue;
    c.phonemes.emplace_back(p, static_cast<long>(fieldNumber(t, 2)));
    c.total += c.phonemes.back().second;
  }
  closeArea(area);
  return c;
}

std::vector<std::string> scan_phonemes(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0, n = text.size();
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < n) {
    unsigned char c = at(i);
    if (isSkipped(c)) {
      ++i;
      continue;
    }
    std::string phoneme(1, static_cast<char>(c));
    ++i;
    if (isLetter(c)) {
      if (c == 'd' && i < n && text[i] == 'z') phoneme += text[i++];
      while (i < n && !isSkipped(at(i))) {
        unsigned char next = at(i);
        bool takes = !isLetter(next) || (next == 'h' && !is_vowel_phoneme(phoneme));
        if (!takes) break;
        phoneme += static_cast<char>(next);
        ++i;
      }
    }
    out.push_back(std::move(phoneme));
  }
  return out;
}

std::vector<std::string> split_phonemes(std::string_view split) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < split.size()) {
    size_t b = split.find_first_not_of(' ', i);
    if (b == std::string_view::npos) break;
    size_t e = split.find(' ', b);
    out.emplace_back(split.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    i = e == std::string_view::npos ? split.size() : e;
  }
  return out;
}

std::string spfill(std::string_view word, std::string_view inventory) {
  std::string out = " ";
  size_t i = 0;
  while (i < word.size()) {
    size_t taken = 0;
    for (size_t len = 4; len >= 1 && !taken; --len)
      if (i + len <= word.size() && known(inventory, word.substr(i, len))) taken = len;
    if (taken) {
      out += std::string(word.substr(i, taken)) + " ";
      i += taken;
    } else {
      ++i;
    }
  }
  return out;
}

void phcount(std::string_view split1, std::string_view split2, std::string_view inventory1,
             std::string_view inventory2, PairCounts& counts) {
  for (const std::string& a : split_phonemes(split1)) {
    if (!known(inventory1, a)) continue;
    for (const std::string& b : split_phonemes(split2)) {
      if (!known(inventory2, b) || is_vowel_phoneme(a) != is_vowel_phoneme(b)) continue;
      std::string pair = a + " " + b;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == pair; });
      if (it == counts.end()) {
        counts.emplace_back(pair, 0);
        it = counts.end() - 1;
      }
      ++it->second;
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
    if (showMessage("Recalculate phoneme frequencies for " + language + "?", language + " processed",
                    xb::Buttons::YesNo, xb::Icon::Question) != xb::ID_YES)
      return false;
    PhonemeCounts stored = read_phoneme_table(existingTable(table));
    std::string inventory = stored.inventory();
    counts = stored.phonemes;
    for (auto& c : counts) c.second = 0;
    for (const std::string& text : languageTexts(file, language, false)) {
      std::string split = spfill(text, inventory);
      for (auto& [p, n] : counts) {
        std::string needle = " " + p + " ";
        for (size_t at = split.find(needle); at != std::string::npos; at = split.find(needle, at + 1)) ++n;
      }
    }
  } else {
    for (const std::string& text : languageTexts(file, language, false)) {
      for (const std::string& p : scan_phonemes(text + " ")) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == p; });
        if (it == counts.end()) counts.emplace_back(p, 1);
        else ++it->second;
      }
    }
  }
  return writeInventory(table, language, std::move(counts));
}

bool memcount(const std::string& l1In, const std::string& l2In, const std::string& file) {
  std::string l1 = std::min(l1In, l2In), l2 = std::max(l1In, l2In);
  shell::status_text("Calculating phoneme frequencies...");
  std::string inventory1 = read_phoneme_table(phoneme_table(file, l1)).inventory();
  std::string inventory2 = read_phoneme_table(phoneme_table(file, l2)).inventory();
  std::vector<std::string> texts1 = languageTexts(file, l1, true), texts2 = languageTexts(file, l2, true);
  PairCounts a, b;
  for (size_t r = 0; r < texts1.size() && r < texts2.size(); ++r) {
    if (texts1[r].empty() || texts2[r].empty()) continue;
    std::string s1 = spfill(texts1[r], inventory1), s2 = spfill(texts2[r], inventory2);
    phcount(s1, s2, inventory1, inventory2, a);
    phcount(s2, s1, inventory2, inventory1, b);
  }
  std::string text;
  char count[16];
  for (const PairCounts* list : {&a, &b}) {
    if (list == &b) text += "###\r\n";
    for (const auto& [pair, n] : *list) {
      std::snprintf(count, sizeof count, "%10ld", n);
      text += pair + ": " + count + "\r\n";
    }
  }
  std::string fon = folderOf(file) + lowerCase(l1 + l2) + ".fon";
  // A write that fails (a full disk) keeps the former counts whole.
  const bool ok = xb::replaceFileContents(fon, text);
  shell::status_text("");
  return ok;
}

void lxmphon(int mode) {
  static const char* const kHelp[] = {"phonanal.htm", "soundcorr.htm", "idwords.htm"};
  if (mode < 1 || mode > 3) return;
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
    int from = a.fieldCount() >= 2 && a.fieldName(1) == "NUMBER" && a.fieldName(2) == "WORD" ? 3 : 1;
    for (int f = from; f <= a.fieldCount(); ++f) {
      std::string name = xb::trimmedSpaces(a.fieldName(f));
      if (a.fields()[static_cast<size_t>(f - 1)].type == 'C' && name.size() <= 4) candidates.push_back(name);
    }
    closeArea(area);
  }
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
