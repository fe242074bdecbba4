/*
 * Finds the thesaurus table: selectThesaurus makes area kThesaurusArea current, reusing a table
 * already aliased SENSE there or opening "sense.dbf" from the program folder, else the dictionary
 * folder, with "sense.ntx" added as an order when present. thesaurusClasses then reads whatever
 * area is current, so selectThesaurus must succeed first. It matches field 1, the headword,
 * against the form and collects field 2 of each match, seeking through the index when an order is
 * active and scanning every record otherwise.
 */
#include "lang/thesaurus.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "lang/table_calls.h"
#include "shell/cfg_slots.h"
#include "shell/paths.h"
#include "text/string_functions.h"

namespace lang {

namespace {

constexpr const char* kAlias = "SENSE";

std::string lower(std::string s) {
  // The cast to unsigned char keeps bytes above 127 valid for tolower.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trimmed(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// The folder holding "sense.dbf": the program's, else the dictionaries'.
std::string thesaurusFolder() {
  std::vector<std::string> folders{lexmere::shell::program_dir()};
  if (auto dict = lexmere::shell::cfg_get_string(lexmere::shell::CFG_DICTIONARY)) {
    std::string d = *dict;
    // A dictionary folder without a closing "/" gets one, so "sense.dbf" can be appended.
    if (!d.empty() && d.back() != '/') d += '/';
    folders.push_back(d);
  }
  for (const auto& folder : folders) {
    if (callTable("FILE", {xb::Item::string(folder + "sense.dbf")}).asLogical()) return folder;
  }
  return {};
}

bool areaHoldsThesaurus() { return lower(std::string(callTable("ALIAS").str())) == lower(kAlias); }

}  // namespace

bool selectThesaurus() {
  // An area already holding the thesaurus is reused without reopening.
  callTable("DBSELECTAREA", {xb::num(kThesaurusArea)});
  if (areaHoldsThesaurus()) return true;
  std::string folder = thesaurusFolder();
  if (folder.empty()) return false;
  // Whatever else is open in that area is closed first.
  if (callTable("USED").asLogical()) callTable("DBCLOSEAREA");
  callTable("DBSELECTAREA", {xb::num(kThesaurusArea)});
  callTable("DBUSEAREA", {xb::lgc(false), xb::Item(), xb::Item::string(folder + "sense.dbf"), xb::str(kAlias),
                          xb::lgc(true), xb::lgc(true)});
  // A shared-open failure, or an alias other than SENSE, leaves the call false.
  if (callTable("NETERR").asLogical() || !areaHoldsThesaurus()) return false;
  if (callTable("FILE", {xb::Item::string(folder + "sense.ntx")}).asLogical()) {
    callTable("ORDLISTADD", {xb::Item::string(folder + "sense")});
  }
  return true;
}

std::vector<std::string> thesaurusClasses(std::string_view form, bool verbOnly) {
  std::vector<std::string> classes;
  // An empty or all-blank form finds no classes.
  std::string wanted = lower(trimmed(form));
  if (wanted.empty()) return classes;
  auto take = [&](const std::string& headword) {
    std::string bare = lower(trimmed(lexmere::text::extract(headword, "1,2,3,(V)", ",")));
    if (bare != wanted) return;
    // Only an exact, case-sensitive "(V)" in the headword marks a verb.
    if (verbOnly && headword.find("(V)") == std::string::npos) return;
    classes.push_back(fieldText(2));
  };
  // Without an active order every record is tested from the top.
  bool indexed = callTable("INDEXORD").asInt() > 0;
  if (!indexed) {
    for (callTable("DBGOTOP"); !callTable("EOF").asLogical(); callTable("DBSKIP", {xb::num(1)})) take(fieldText(1));
    return classes;
  }
  // Every headword of the form, marked or not, stands in one run of the
  // index from the first key at or after the form; the run ends at a key
  // that goes on with a letter ("runabout" after "run", "run 2", "run(V)").
  callTable("DBSEEK", {xb::Item::string(wanted), xb::lgc(true)});
  for (; !callTable("EOF").asLogical(); callTable("DBSKIP", {xb::num(1)})) {
    std::string headword = fieldText(1);
    std::string key = lower(headword);
    // The key is lowercased for the comparison; take still gets the headword as stored, for its
    // "(V)" test.
    if (key.compare(0, wanted.size(), wanted) != 0) break;
    if (key.size() > wanted.size() && std::isalpha(static_cast<unsigned char>(key[wanted.size()]))) break;
    take(headword);
  }
  return classes;
}

}  // namespace lang
