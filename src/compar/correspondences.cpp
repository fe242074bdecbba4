#include "compar/correspondences.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "compar/compar_messages.h"
#include "compar/compar_prompts.h"
#include "compar/phonemes.h"
#include "compar/table_access.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "shell/dialog_functions.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;
using Pairs = std::vector<std::pair<std::string, long>>;

constexpr const char* kNotFound = "Sorry: correspondences not found...";

std::string soundKey(const std::string& p) {
  std::vector<Item> args{Item::string(p)};
  return xb::callByName("TRIMSOUND", args).asString();
}

void terminalPrint(const std::string& text) { shell::call_registered("RICH_TERMINAL_PRINT", {Item::string(text)}); }

// The two directions of a pair-count file.
std::pair<Pairs, Pairs> readFon(const std::string& fon) {
  // Each line reads "<pair>: <count>" and is split at the last ": "; lines before "###" fill the
  // first direction and lines after it the second. Lines without ": " are skipped, and a file that
  // cannot be read gives two empty lists.
  std::pair<Pairs, Pairs> out;
  std::ifstream in(fon, std::ios::binary);
  std::string line;
  Pairs* list = &out.first;
  while (std::getline(in, line)) {
    // A trailing CR is dropped so that files with CRLF line ends still match "###".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "###") {
      list = &out.second;
      continue;
    }
    size_t colon = line.rfind(": ");
    if (colon == std::string::npos) continue;
    list->emplace_back(line.substr(0, colon), std::atol(line.c_str() + colon + 2));
  }
  return out;
}

// Writes a correspondence into the pair's field unless it is there.
void store(const std::string& corr, const std::string& field, const std::string& text) {
  KeepSelectedArea keep;
  int area = openTable(corr, "", true, false);
  if (!area) return;
  WorkArea& t = *areaAt(area);
  bool granted = false;
  t.lock(xb::rdd::LockKind::File, 0, granted);
  int pos = fieldPos(t, field);
  std::optional<uint32_t> blank;
  bool present = false;
  // The scan stops at the first record equal to text; otherwise it reads every record and
  // remembers the first blank one. If the field is missing (pos 0), nothing is written.
  for (t.goTop(); pos && !t.eof() && !present; t.skip(1)) {
    std::string v = xb::trimmedSpaces(fieldText(t, pos));
    present = v == text;
    if (v.empty() && !blank) blank = t.recNo();
  }
  if (pos && !present) {
    // A blank record is reused before a new one is appended.
    if (blank) t.goTo(*blank);
    else t.append(true);
    fieldPut(t, pos, Item::string(text));
  }
  t.flush();
  closeArea(area);
}

// RECHERCH for one phoneme; the result line, or nothing with its reason.
void research(const std::string& x, const std::string& y, const std::string& k, const PhonemeCounts& own,
              const PhonemeCounts& other, const Pairs& pairs, double d, bool single, bool order_a,
              const std::string& corr, const std::string& field) {
  Correspondences c = find_correspondences(k, own, other, pairs, d);
  if (c.candidates.empty()) {
    // A rare phoneme or an empty result gets a box only for a single phoneme asked for by the
    // user; a run over all phonemes skips it silently.
    if (single) showMessage(c.rare ? "Phoneme too rare: can not find correspondences..." : kNotFound, "Sorry");
    return;
  }
  std::string result = "Probable correspondences in " + y + " are:";
  for (const std::string& p : c.candidates) result += " " + p;
  if (single) {
    // For a single phoneme the terminal titled "Result" is opened first when there is no console;
    // in a run over all, each result is headed by the language and the phoneme.
    if (xb::host().consoleHandle() == 0) shell::call_registered("RICH_TERMINAL", {Item::string("Result")});
  } else {
    terminalPrint(x + " " + k + "\n");
  }
  terminalPrint(result + "\n");
  if (!corr.empty())
    for (const std::string& p : c.candidates) store(corr, field, order_a ? k + " : " + p : p + " : " + k);
}

double askNumber(const std::string& prompt, double otherwise) {
  std::string answer = xb::trimmedSpaces(askText(prompt));
  // An empty answer keeps the default; text that is not a number gives 0 through atof.
  return answer.empty() ? otherwise : std::atof(answer.c_str());
}

// The records' two texts, from record 2 on.
std::vector<std::pair<std::string, std::string>> pairTexts(const std::string& file, const std::string& l1,
                                                           const std::string& l2) {
  std::vector<std::pair<std::string, std::string>> out;
  KeepSelectedArea keep;
  int area = openTable(tableFileName(file), "", true, true);
  if (!area) return out;
  WorkArea& a = *areaAt(area);
  int p1 = fieldPos(a, l1), p2 = fieldPos(a, l2);
  // Record 1 is skipped; records 2 to recCount are read in order.
  for (uint32_t r = 2, c = a.recCount(); r <= c; ++r) {
    a.goTo(r);
    out.emplace_back(xb::trimmedSpaces(fieldText(a, p1)), xb::trimmedSpaces(fieldText(a, p2)));
  }
  closeArea(area);
  return out;
}

std::string withoutStars(std::string s) {
  std::erase(s, '*');
  return s;
}

// RECHERCH(file, L1, L2, deviation, phoneme, mode, store, order, counts A,
// counts B): mode 1 one phoneme asked for by the user, otherwise a phoneme
// of a run over all; order "a" from L1 to L2 with counts A, "b" back with
// counts B.
Item fnRecherch(xb::Args& a) {
  std::string file = tableFileName(a.strAt(0));
  std::string l1 = xb::upperAscii(xb::trimmedSpaces(a.strAt(1))), l2 = xb::upperAscii(xb::trimmedSpaces(a.strAt(2)));
  // Any order except "B" counts as a.
  bool orderA = xb::upperAscii(xb::trimmedSpaces(a.strAt(7))) != "B";
  // The field is the two codes in alphabetical order: "FRA" and "ENG" give "ENGFRA".
  std::string field = std::min(l1, l2) + std::max(l1, l2);
  // Correspondences are stored only when argument 7 is true and the corr table already exists;
  // otherwise existingTable gives "" and nothing is stored.
  std::string corr = a.logAt(6) ? existingTable(tableFileName(stripExtension(file) + "corr")) : "";
  PhonemeCounts c1 = read_phoneme_table(phoneme_table(file, l1)), c2 = read_phoneme_table(phoneme_table(file, l2));
  std::string k = xb::trimmedSpaces(a.strAt(4));
  // The mode defaults to 1 (a single phoneme) and the deviation to 3.
  bool single = a.intAt(5, 1) == 1;
  if (orderA) research(l1, l2, k, c1, c2, pair_counts_from(a[8]), a.numAt(3, 3), single, true, corr, field);
  else research(l2, l1, k, c2, c1, pair_counts_from(a[9]), a.numAt(3, 3), single, false, corr, field);
  return Item();
}

Item fnCorrespond(xb::Args& a) {
  correspond(std::string(a.strAt(0)), xb::upperAscii(a.strAt(1)), xb::upperAscii(a.strAt(2)),
             xb::upperAscii(a.strAt(3)), xb::upperAscii(a.strAt(4)));
  return Item();
}

}  // namespace

Correspondences find_correspondences(const std::string& k, const PhonemeCounts& own, const PhonemeCounts& other,
                                     const Pairs& pairs, double d) {
  Correspondences out;
  long countK = own.count(k);
  // A phoneme seen three times or fewer is marked rare and gets no candidates.
  if (countK <= 3) {
    out.rare = true;
    return out;
  }
  double fK = own.total ? static_cast<double>(countK) / static_cast<double>(own.total) : 0;
  struct Cell {
    std::string p;
    double c, f;
  };
  std::vector<Cell> cells;
  double total = 0;
  for (const auto& [p, n] : other.phonemes) {
    double fP = other.total ? static_cast<double>(n) / static_cast<double>(other.total) : 0;
    // Frequencies are comparable when both are above 0.1 or both below it; a vowel k skips that
    // test but still needs a vowel p. A frequency of exactly 0.1 fails both tests, so a consonant
    // at 0.1 is never compared.
    bool comparable = (fK > 0.1 && fP > 0.1) || (fK < 0.1 && fP < 0.1) || is_vowel_phoneme(k);
    if (!comparable || is_vowel_phoneme(k) != is_vowel_phoneme(p)) continue;
    long c = 0;
    // A pair missing from the list counts 0, and its cell is still kept; if the pair appears more
    // than once, the last count wins.
    for (const auto& [pair, m] : pairs)
      if (pair == k + " " + p) c = m;
    cells.push_back({p, static_cast<double>(c), fP});
    total += static_cast<double>(c);
  }
  // With one pair or fewer in total there are no candidates, and rare stays false, so the user
  // sees "not found".
  if (total <= 1) return out;
  double s1 = 0, s2 = 0;
  for (const Cell& cell : cells) {
    if (cell.c == 0) continue;
    // The deviation is the share of k's pairs going to p minus p's own frequency; only cells with
    // pairs feed the sums.
    double dev = cell.c / total - cell.f;
    s1 += std::fabs(dev);
    s2 += dev * dev;
  }
  // Example: cells (c 8, f 0.2) and (c 2, f 0.3) give total 10, deviations 0.6 and -0.1, s1 0.7,
  // s2 0.37, and sigma sqrt((0.37 - 0.049) / 9) ≈ 0.189. With d = 3 the first cell needs 0.2 +
  // 0.567 = 0.767 and has 0.8, so it is a candidate; the second is not.
  double sigma = std::sqrt(std::max(0.0, (s2 - s1 * s1 / total) / (total - 1)));
  for (const Cell& cell : cells)
    if (cell.c != 0 && cell.c / total >= cell.f + sigma * d) out.candidates.push_back(cell.p);
  // With three or more candidates, only those whose TRIMSOUND key equals k's are kept.
  if (out.candidates.size() >= 3) {
    std::string key = soundKey(k);
    std::erase_if(out.candidates, [&](const std::string& p) { return soundKey(p) != key; });
  }
  return out;
}

void correspond(const std::string& file, const std::string& l1, const std::string& l2, const std::string& first,
                const std::string& second) {
  // The pair-count file is the lower-cased codes plus ".fon" in the file's folder, e.g.
  // "engfra.fon".
  std::string fon = folderOf(file) + lowerCase(l1 + l2) + ".fon";
  std::string table1 = phoneme_table(file, l1), table2 = phoneme_table(file, l2);
  std::string corr = tableFileName(stripExtension(file) + "corr");
  std::string field = l1 + l2;
  for (;;) {
    // The menu repeats until Cancel; when a phoneme table is missing, a warning is shown and the
    // menu comes back.
    auto option = chooseFrom("Establishing correspondences", "Choose from:", {"Single phonemes", "Whole sets of phonemes"});
    if (!option) return;
    if (existingTable(table1).empty() || existingTable(table2).empty()) {
      showWarning("You should first do a phonemic analysis.");
      continue;
    }
    bool whole = *option == "Whole sets of phonemes";
    double d = 3;
    std::string storeIn;
    if (whole) {
      long e = 0, n = 0;
      // e counts pairs whose texts, with stars removed, begin with the same character; n counts
      // pairs where both raw texts are non-empty.
      for (const auto& [a, b] : pairTexts(file, l1, l2)) {
        std::string sa = withoutStars(a), sb = withoutStars(b);
        if (!sa.empty() && !sb.empty() && sa[0] == sb[0]) ++e;
        if (!a.empty() && !b.empty()) ++n;
      }
      double share = n ? static_cast<double>(e) / static_cast<double>(n) : 0;
      // Example: with a share of 0.5 and n = 200, d = 3.25 + 0.5 = 3.75; with a share of 0.2 and n
      // = 100, d = 3.75 + 0.25 = 4.
      d = (share < 0.3 ? 3.75 : share < 0.6 ? 3.25 : 2.75) + static_cast<double>(n) / 400;
      char prompt[128];
      std::snprintf(prompt, sizeof prompt, "Default deviation: %-f. Enter your figure or press Return:", d);
      d = askNumber(prompt, d);
      if (showMessage("Store correspondences in a file?", "Question", xb::Buttons::YesNo, xb::Icon::Question) ==
          xb::ID_YES) {
        // A missing corr table is made with the single C10 field l1 + l2; an existing one without
        // that field gets a warning and the menu starts over.
        if (existingTable(corr).empty()) {
          createTable(corr, {{field, 'C', 10, 0, ""}});
        } else {
          KeepSelectedArea keep;
          int area = openTable(corr, "", true, true);
          bool has = area && fieldPos(*areaAt(area), field);
          if (area) closeArea(area);
          if (!has) {
            showWarning("Please create the field " + field + " in the " + corr + "!");
            continue;
          }
        }
        storeIn = corr;
      }
    }
    // memcount runs when the .fon file is missing, or in whole-set mode when the user asks to
    // repeat it; single-phoneme mode reuses an existing file without asking.
    if (!shell::path_exists(fon) ||
        (whole && showMessage("Preprocessing already done. Repeat it?", "Question", xb::Buttons::YesNo,
                              xb::Icon::Question) == xb::ID_YES))
      memcount(l1, l2, file);
    auto [a, b] = readFon(fon);
    PhonemeCounts counts1 = read_phoneme_table(table1), counts2 = read_phoneme_table(table2);
    if (whole) {
      shell::call_registered("RICH_TERMINAL", {Item::string("Establishing phonetic correspondences")});
      // A break request ends each loop; the second loop checks again, so one break stops both.
      for (const auto& [k, n] : counts1.phonemes) {
        if (shell::break_requested()) break;
        research(l1, l2, k, counts1, counts2, a, d, false, true, storeIn, field);
      }
      for (const auto& [k, n] : counts2.phonemes) {
        if (shell::break_requested()) break;
        research(l2, l1, k, counts2, counts1, b, d, false, false, storeIn, field);
      }
      continue;
    }
    // Research goes from L2 to L1 only when first is not l1 and second is l1; an empty phoneme
    // returns to the menu, and single phonemes are never stored.
    bool firstIsL1 = first == l1 || second != l1;
    for (;;) {
      std::string k = xb::trimmedSpaces(askText("Phoneme in " + first + "? "));
      if (k.empty()) break;
      double dev = askNumber("Default deviation: 3. Enter new value or press Return: ", 3);
      if (firstIsL1) research(l1, l2, k, counts1, counts2, a, dev, true, true, "", field);
      else research(l2, l1, k, counts2, counts1, b, dev, true, false, "", field);
    }
  }
}

void registerCorrespondenceFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"CORRESPOND", fnCorrespond, xb::kSideEffect},
      {"RECHERCH", fnRecherch, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
