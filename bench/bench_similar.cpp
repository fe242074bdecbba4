// The similar-meaning test (COMPATIBLE in lax mode, as a search condition
// calls it per record) over 100,000 glosses of two parts against a thesaurus
// of 20,000 headwords, beside SQLite answering the same class look-ups from
// the same data in one run. The ratio is printed at the end (below 1: faster
// than SQLite).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/config_content.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

using xb::Item;

// 20,000 headwords share 3,000 classes, so many distinct headwords have a class in common.
constexpr int kHeadwords = 20'000;
constexpr int kGlosses = 100'000;
constexpr int kClasses = 3'000;

std::string g_dir;

// Headwords of letters only, as English words are.
std::string headword(int i) {
  // Writes base-26 digits, lowest first, after h: 0 gives ha, 1 gives hb and 27 gives hbb. Each i
  // gives a different word.
  std::string w = "h";
  do {
    w += static_cast<char>('a' + i % 26);
    i /= 26;
  } while (i);
  return w;
}

// Gives two classes per headword, each ended by ';'. i = 1 gives c7;c13;, and i = 500 gives
// c500;c500; because 3500 and 6500 both leave 500. The SQLite side splits on ';' alone, so the
// last class needs its terminator.
std::string classesOf(int i) {
  return "c" + std::to_string(i * 7 % kClasses) + ";c" + std::to_string(i * 13 % kClasses) + ";";
}

// first is two headwords joined by '; ', and second is the gloss headword they are tested against.
struct Pair {
  std::string first, second;
};
std::vector<Pair> g_pairs;

// Calls a registered function by name, with its arguments viewed as a span over the initializer
// list, which lives until the call returns.
Item call(const char* name, std::initializer_list<Item> args) {
  return xb::callByName(name, std::span<const Item>(args.begin(), args.size()));
}

// Writes the thesaurus twice with the same rows: a DBFNTX table sense indexed on WORD, and a
// SQLite table keyed on word. It then builds the pairs.
void makeData() {
  std::string sense = g_dir + "/sense";
  call("DBCREATE", {xb::str(sense), xb::Item::array({xb::Item::array({xb::str("WORD"), xb::str("C"), xb::num(30), xb::num(0)}),
                                                    xb::Item::array({xb::str("CLASSES"), xb::str("C"), xb::num(100), xb::num(0)})}),
                    xb::str("DBFNTX")});
  // Opened as alias S. The appends and FIELDPUTs below go to this area, and closeAll closes it
  // once the index is built.
  call("DBUSEAREA", {xb::lgc(true), xb::str("DBFNTX"), xb::str(sense), xb::str("S")});
  for (int i = 0; i < kHeadwords; ++i) {
    call("DBAPPEND", {});
    call("FIELDPUT", {xb::num(1), xb::str(headword(i))});
    call("FIELDPUT", {xb::num(2), xb::str(classesOf(i))});
  }
  call("ORDCREATE", {xb::str(sense), xb::str("SENSE"), xb::str("WORD")});
  xb::rdd::AreaTable::global().closeAll();

  sqlite3* db = nullptr;
  sqlite3_open((g_dir + "/sense.sqlite").c_str(), &db);
  // BEGIN here and COMMIT below put all 20,000 inserts into one transaction.
  sqlite3_exec(db, "CREATE TABLE sense (word TEXT PRIMARY KEY, classes TEXT); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO sense VALUES (?, ?)", -1, &ins, nullptr);
  for (int i = 0; i < kHeadwords; ++i) {
    std::string w = headword(i), c = classesOf(i);
    // SQLITE_TRANSIENT makes SQLite copy the text before w and c go out of scope.
    sqlite3_bind_text(ins, 1, w.data(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, c.data(), static_cast<int>(c.size()), SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  std::mt19937 random(5);
  std::uniform_int_distribution<int> pick(0, kHeadwords - 1);
  for (int i = 0; i < kGlosses; ++i)
    g_pairs.push_back({headword(pick(random)) + "; " + headword(pick(random)), headword(i / 100 * 37 % kHeadwords)});
}

void BM_Compatible_Lexmere(benchmark::State& st) {
  long matches = 0;
  for (auto _ : st) {
    matches = 0;
    // Makes one COMPATIBLE call per pair, the two-word text against the gloss; each true result
    // adds one.
    for (const Pair& p : g_pairs) matches += call("COMPATIBLE", {xb::str(p.first), xb::str(p.second)}).asLogical();
  }
  st.counters["matches"] = static_cast<double>(matches);
}

void BM_Compatible_Sqlite(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open((g_dir + "/sense.sqlite").c_str(), &db);
  sqlite3_stmt* get = nullptr;
  sqlite3_prepare_v2(db, "SELECT classes FROM sense WHERE word = ?", -1, &get, nullptr);
  // Reads a word's classes row and splits it on ';' into a set; a word with no row gives an empty
  // set. SQLITE_STATIC is enough because the word outlives the step.
  auto classes = [&](const std::string& word) {
    std::set<std::string> out;
    sqlite3_bind_text(get, 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
    while (sqlite3_step(get) == SQLITE_ROW) {
      std::string list(reinterpret_cast<const char*>(sqlite3_column_text(get, 0)));
      for (size_t at = 0, end; (end = list.find(';', at)) != std::string::npos; at = end + 1)
        out.insert(list.substr(at, end - at));
    }
    sqlite3_reset(get);
    return out;
  };
  long matches = 0;
  for (auto _ : st) {
    matches = 0;
    std::string cachedGloss;
    std::set<std::string> cached;
    for (const Pair& p : g_pairs) {
      // The gloss's classes are fetched only when the gloss differs from the previous pair's:
      // 1,000 times in 100,000 pairs.
      if (p.second != cachedGloss) {
        cached = classes(p.second);
        cachedGloss = p.second;
      }
      bool match = false;
      // Splits hab; hb into hab and hb, skipping the '; '. The pair matches when either word
      // shares any class with the gloss, and the second word is skipped once the first matches.
      for (const std::string& word : {p.first.substr(0, p.first.find(';')), p.first.substr(p.first.find(';') + 2)}) {
        for (const std::string& c : classes(word)) match = match || cached.count(c);
        if (match) break;
      }
      matches += match;
    }
  }
  st.counters["matches"] = static_cast<double>(matches);
  sqlite3_finalize(get);
  sqlite3_close(db);
}

BENCHMARK(BM_Compatible_Lexmere)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Compatible_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);


}  // namespace

int main(int argc, char** argv) {
  // The folder is made first, since both the dictionary setting and makeData point into it.
  char tmpl[] = "/tmp/lexmere-bench-similar-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_dir = tmpl;
  lexmere::registerCoreModules();
  lexmere::shell::make_default_fonts();
  lexmere::shell::cfg_apply_defaults();
  // The dictionary setting names the same folder that makeData writes the sense table into.
  lexmere::shell::cfg_set(lexmere::shell::CFG_DICTIONARY, xb::str(g_dir));
  makeData();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = 0, sqlite = 0;
  // Names are matched by prefix because the reported names carry the /iterations:1 suffix.
  for (auto& [name, t] : reporter.times) {
    if (name.rfind("BM_Compatible_Lexmere", 0) == 0) ours = t;
    if (name.rfind("BM_Compatible_Sqlite", 0) == 0) sqlite = t;
  }
  if (ours > 0 && sqlite > 0)
    std::printf("\nRatio to SQLite (similar-meaning test / the same look-ups; below 1 is faster): %.2f\n", ours / sqlite);
  // Tables are closed before the folder and everything in it is removed.
  xb::rdd::AreaTable::global().closeAll();
  std::filesystem::remove_all(g_dir);
  return 0;
}
