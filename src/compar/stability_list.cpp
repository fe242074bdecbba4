/*
 * Holds the built-in stability ranks, overlays them once per run with ranks read from swadesh.dbf,
 * and answers rank and word lookups on the list that the settings' list length selects.
 * loadedLists fills both lists from kBuiltIn, then opens the table, applies each acceptable record
 * and closes the area. Every lookup goes through listInUse and so triggers that load on first use.
 * The lookups normalise their word differently: LEXRANGE removes style codes, lower-cases and maps
 * spellings, while RANGEFROMWORD only trims and cuts at a blank.
 */
#include "compar/stability_list.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "compar/glotto_settings.h"
#include "compar/table_access.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/workarea.h"
#include "shell/cfg_slots.h"
#include "shell/log.h"
#include "shell/native_block.h"
#include "shell/paths.h"
#include "text/string_functions.h"
#include "runtime/core/blanks.h"

namespace lexmere::compar {

namespace {

// Entries 1 to 100 of kBuiltIn carry both ranks; the last ten have rank100 0 and belong to the
// 110-item list only.
struct BuiltIn {
  const char* word;
  int rank110;
  int rank100;  // 0: not in the 100-item list
};

// The built-in ranks, in list order.
constexpr std::array<BuiltIn, 110> kBuiltIn = {{
    {"all", 84, 84},        {"ashes", 43, 45},      {"bark", 102, 94},       {"belly", 109, 97},
    {"big", 101, 95},       {"bird", 37, 40},       {"bite", 80, 79},        {"black", 71, 70},
    {"blood", 20, 17},      {"bone", 38, 38},       {"breast", 49, 51},      {"burn tr.", 74, 72},
    {"claw(nail)", 19, 16}, {"cloud", 99, 89},      {"cold", 92, 90},        {"come", 51, 52},
    {"die", 13, 10},        {"dog", 16, 14},        {"drink", 15, 13},       {"dry", 24, 25},
    {"ear", 35, 37},        {"earth", 75, 73},      {"eat", 26, 29},         {"egg", 68, 64},
    {"eye", 4, 2},          {"fat n.", 81, 71},     {"feather", 77, 78},     {"fire", 7, 11},
    {"fish", 47, 48},       {"fly v.", 58, 65},     {"foot", 53, 54},        {"full", 34, 34},
    {"give", 44, 42},       {"good", 105, 96},      {"green", 98, 92},       {"hair", 29, 26},
    {"hand", 11, 9},        {"head", 72, 66},       {"hear", 59, 49},        {"heart", 14, 21},
    {"horn", 57, 57},       {"I", 3, 3},            {"kill", 52, 58},        {"knee", 70, 67},
    {"know", 65, 68},       {"leaf", 50, 53},       {"lie", 97, 81},         {"liver", 25, 28},
    {"long", 61, 61},       {"louse", 17, 15},      {"man", 82, 69},         {"many", 106, 99},
    {"meat", 63, 60},       {"moon", 18, 19},       {"mountain", 107, 100},  {"mouth", 33, 31},
    {"name", 10, 8},        {"neck", 48, 47},       {"new", 23, 24},         {"night", 86, 86},
    {"nose", 31, 32},       {"not", 32, 27},        {"one", 21, 18},         {"person", 83, 80},
    {"rain", 45, 43},       {"red", 91, 85},        {"road", 64, 62},        {"root", 55, 56},
    {"round", 94, 82},      {"sand", 103, 93},      {"say", 67, 63},         {"see", 87, 75},
    {"seed", 69, 55},       {"sit", 54, 50},        {"skin", 60, 59},        {"sleep", 73, 74},
    {"small", 110, 98},     {"smoke", 40, 41},      {"stand", 41, 35},       {"star", 46, 46},
    {"stone", 9, 7},        {"sun", 39, 36},        {"swim", 78, 76},        {"tail", 27, 22},
    {"that", 36, 39},       {"this", 28, 30},       {"thou", 5, 5},          {"tongue", 8, 6},
    {"tooth", 22, 23},      {"tree", 42, 44},       {"two", 2, 4},           {"walk (go)", 89, 88},
    {"warm", 90, 83},       {"water", 30, 33},      {"we", 1, 1},            {"what", 12, 12},
    {"white", 79, 77},      {"who", 6, 20},         {"woman", 93, 87},       {"yellow", 96, 91},
    {"far", 100, 0},        {"heavy", 88, 0},       {"near", 95, 0},         {"salt", 66, 0},
    {"short", 104, 0},      {"snake", 85, 0},       {"thin", 56, 0},         {"wind", 108, 0},
    {"worm", 62, 0},        {"year", 76, 0},
}};

// is35 compares these exact spellings case-sensitively, after trimming only.
constexpr std::array<const char*, 35> kCore35 = {
    "I",    "two",  "eye",   "name", "thou",  "tongue", "one",   "new",  "ear",  "die",  "who",  "dog",
    "full", "fire", "water", "tooth", "moon", "sun",    "what",  "tail", "louse", "blood", "bone", "egg",
    "fish", "give", "hand",  "horn", "know",  "nose",   "stone", "this", "salt", "wind", "year"};

// Both vectors are in kBuiltIn order, so entry n - 1 matches record n of swadesh.dbf.
struct Lists {
  std::vector<StabilityEntry> long110, short100;
  bool loaded = false;
};

Lists& lists() {
  static Lists l;
  return l;
}

// Clearing first lets a reload after resetStabilityList start from the built-in ranks rather than
// from ranks read earlier. The short list takes the first 100 entries.
void fillBuiltIn(Lists& l) {
  l.long110.clear();
  l.short100.clear();
  for (size_t i = 0; i < kBuiltIn.size(); ++i) {
    l.long110.push_back({kBuiltIn[i].word, kBuiltIn[i].rank110});
    if (i < static_cast<size_t>(kShortList)) l.short100.push_back({kBuiltIn[i].word, kBuiltIn[i].rank100});
  }
}

// Opens swadesh.dbf from the program directory, else from the dictionary
// directory; errors while opening only end the attempt.
int openSwadesh() {
  std::string found;
  // The program directory is tried first; an unset DICTIONARY setting gives an empty string, which
  // is skipped.
  for (const std::string& dir : {shell::program_dir(), shell::cfg_get_string(shell::CFG_DICTIONARY).value_or("")}) {
    if (dir.empty()) continue;
    std::string path = dir;
    if (path.back() != '/') path += '/';
    if (shell::path_exists(path + "swadesh.dbf")) {
      found = path + "swadesh.dbf";
      break;
    }
  }
  if (found.empty()) {
    shell::log_text("WARNING: swadesh.dbf not found, using hardcoded weights");
    return 0;
  }
  // For the length of this scope, any runtime error raised while opening becomes an xb::Break,
  // caught below, so a failed open returns 0 and the built-in ranks stay.
  xb::ErrorBlockScope quiet(shell::make_native_block([](std::span<const xb::Item> a) -> xb::Item {
    throw xb::Break{a.empty() ? xb::Item() : a[0]};
  }));
  try {
    return openTable(found, "", true, true);
  } catch (const xb::Break&) {
    return 0;
  } catch (const xb::ErrorThrow&) {
    return 0;
  }
}

void applySwadesh(Lists& l, xb::rdd::WorkArea& a) {
  // The count is checked before any record is read, so a file with another count changes no rank.
  if (a.recCount() != kLongList) {
    shell::log_text("ERROR: swadesh.dbf should have exactly 110 records");
    return;
  }
  for (int n = 1; n <= kLongList; ++n) {
    a.goTo(static_cast<uint32_t>(n));
    std::string word = xb::trimmedSpaces(fieldText(a, 1));
    double r100 = fieldNumber(a, 2), r110 = fieldNumber(a, 3);
    // Records must be in list order: record n must hold exactly the built-in word n after
    // trimming.
    if (word != kBuiltIn[n - 1].word) {
      shell::log_text("ERROR: swadesh.dbf has a wrong word in record " + std::to_string(n));
      continue;
    }
    // Records 1 to 100 need a 100-item rank from 1 to 100; records 101 to 110 need one below 1,
    // such as 0. Record 105 with a 100-item rank of 3 is rejected, including its 110-item rank.
    bool bad100 = n > kShortList ? r100 >= 1 : (r100 < 1 || r100 > kShortList);
    if (bad100 || r110 < 1 || r110 > kLongList) {
      shell::log_text("ERROR: swadesh.dbf has a wrong weight in record " + std::to_string(n));
      continue;
    }
    // Fractional ranks are truncated: 12.7 becomes 12.
    l.long110[n - 1].rank = static_cast<int>(r110);
    if (n <= kShortList) l.short100[n - 1].rank = static_cast<int>(r100);
  }
}

Lists& loadedLists() {
  Lists& l = lists();
  if (l.loaded) return l;
  // Marked first: a missing or bad file is not tried again in this run.
  l.loaded = true;
  fillBuiltIn(l);
  KeepSelectedArea keep;
  int area = openSwadesh();
  if (!area) {
    shell::log_text("WARNING: swadesh.dbf could not be opened, using hardcoded weights");
    return l;
  }
  // The area is closed even when no work area is found for it.
  if (xb::rdd::WorkArea* a = areaAt(area)) applySwadesh(l, *a);
  closeArea(area);
  return l;
}

// The word of LEXRANGE and RANGEFROMWORD mapped onto the list's spelling.
std::string mapWord(const std::string& w, bool mapI) {
  if (w == "burn") return "burn tr.";
  if (w == "fingernail" || w == "claw" || w == "nail") return "claw(nail)";
  if (w == "fat") return "fat n.";
  if (w == "fly") return "fly v.";
  if (mapI && w == "i") return "I";
  if (w == "go" || w == "walk") return "walk (go)";
  return w;
}

// The first entry with that word wins; -1 means the word is not in the list in use.
int rankOf(const std::string& word) {
  for (const StabilityEntry& e : listInUse())
    if (e.word == word) return e.rank;
  return -1;
}

}  // namespace

// Always the kBuiltIn words in their order, built once, whatever the file or the list length.
const std::vector<std::string>& meaningWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const BuiltIn& b : kBuiltIn) w.push_back(b.word);
    return w;
  }();
  return words;
}

const std::vector<StabilityEntry>& stabilityList(int length) {
  Lists& l = loadedLists();
  // Any length other than 110, such as 0 or 35, gives the 100-item list.
  return length == kLongList ? l.long110 : l.short100;
}

const std::vector<StabilityEntry>& listInUse() { return stabilityList(glotto().listLength); }

int lexRange(std::string_view word) {
  // Example: "Claw, nail" is lower-cased, then cut at the first character outside a-z to "claw",
  // then mapped to "claw(nail)": rank 19 in the 110-item list.
  std::string w = text::destyle(word);
  for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  w = xb::trimmedSpaces(w);
  size_t end = 0;
  while (end < w.size() && w[end] >= 'a' && w[end] <= 'z') ++end;
  w.erase(end);
  int rank = rankOf(mapWord(w, true));
  // An unknown word ranks at twice the list length: 200 for the 100-item list.
  return rank < 0 ? 2 * glotto().listLength : rank;
}

// In the 100-item list, "we" (rank 1) weighs 199, and an unknown word weighs 0.
int lexWeight(std::string_view word) { return 2 * glotto().listLength - lexRange(word); }

long sumSwad() {
  long sum = 0;
  // With ranks 1 to 100 once each, the sum is 200 * 100 - 5050 = 14950.
  for (const StabilityEntry& e : listInUse()) sum += 2 * glotto().listLength - e.rank;
  return sum;
}

bool isRange(std::string_view word, int limit) {
  int rank = lexRange(word);
  // An unknown word ranks at twice the list length, so a limit at or above that also counts
  // unknown words.
  return rank > 0 && rank <= limit;
}

int rangeFromWord(std::string_view word) {
  std::string w = xb::trimmedSpaces(word);
  // "walk (go)" is cut to "walk" and mapped back to "walk (go)". Without lower-casing, "Dog" is
  // not found and gives 0.
  w = w.substr(0, w.find(' '));
  int rank = rankOf(mapWord(w, false));
  return rank < 0 ? 0 : rank;
}

std::string wordFromRange(int rank) {
  for (const StabilityEntry& e : listInUse())
    if (e.rank == rank) return e.word;
  return {};
}

bool is35(std::string_view word) {
  std::string w = xb::trimmedSpaces(word);
  return std::find(kCore35.begin(), kCore35.end(), w) != kCore35.end();
}

void resetStabilityList() {
  // Only the flag is cleared; the next lookup refills the built-in ranks and reads the file again.
  lists().loaded = false;
}

namespace {

// A divisor of 1 gives an integer rank; any other divisor gives a number with two decimals, so
// rank 17 over 100 becomes 0.17.
xb::Item pairItem(const StabilityEntry& e, double divisor) {
  return xb::makeArray({xb::Item::string(e.word), divisor == 1 ? xb::Item::integer(e.rank)
                                                               : xb::Item::number(e.rank / divisor, 2)});
}

// SWADESH([index][, length]): the whole list, or its entry at index.
xb::Item fnSwadesh(xb::Args& a) {
  // The length argument picks a list without changing the setting.
  int length = a.isNumeric(1) ? static_cast<int>(a.intAt(1)) : glotto().listLength;
  const std::vector<StabilityEntry>& list = stabilityList(length);
  // An index of 0, or a non-numeric one, returns the whole list.
  if (a.isNumeric(0) && a.intAt(0) != 0) {
    int64_t i = a.intAt(0);
    if (i < 1 || i > static_cast<int64_t>(list.size())) {
      // An index outside 1 to the list's size raises a bound error and returns an empty item.
      xb::errorRT(xb::EG_BOUND, 1132, "SWADESH", a.all(), "Bound error: array access");
      return xb::Item();
    }
    return pairItem(list[static_cast<size_t>(i - 1)], 1);
  }
  std::vector<xb::Item> rows;
  for (const StabilityEntry& e : list) rows.push_back(pairItem(e, 1));
  return xb::Item::array(std::move(rows));
}

xb::Item fnLexRange(xb::Args& a) { return xb::Item::integer(lexRange(a.strAt(0))); }
xb::Item fnIsRange(xb::Args& a) { return xb::Item::logical(isRange(a.strAt(0), static_cast<int>(a.intAt(1)))); }
xb::Item fnLexWeight(xb::Args& a) { return xb::Item::integer(lexWeight(a.strAt(0))); }
xb::Item fnSumSwad(xb::Args&) { return xb::Item::integer(sumSwad()); }
xb::Item fnRangeFromWord(xb::Args& a) { return xb::Item::integer(rangeFromWord(a.strAt(0))); }
xb::Item fnWordFromRange(xb::Args& a) { return xb::Item::string(wordFromRange(static_cast<int>(a.intAt(0)))); }
xb::Item fnIs35(xb::Args& a) { return xb::Item::logical(is35(a.strAt(0))); }

// SWADARR(): a copy of the list in use with every rank divided by 100.
xb::Item fnSwadArr(xb::Args&) {
  std::vector<xb::Item> rows;
  for (const StabilityEntry& e : listInUse()) rows.push_back(pairItem(e, 100));
  return xb::Item::array(std::move(rows));
}

}  // namespace

void registerStabilityFunctions() {
  static const xb::FuncDef defs[] = {
      {"SWADESH", fnSwadesh},         {"LEXRANGE", fnLexRange},           {"ISRANGE", fnIsRange},
      {"LEXWEIGHT", fnLexWeight},     {"SUMSWAD", fnSumSwad},             {"RANGEFROMWORD", fnRangeFromWord},
      {"WORDFROMRANGE", fnWordFromRange}, {"IS35", fnIs35},               {"SWADARR", fnSwadArr},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
