// The full-text search (SEARCH_IT) for a text that no record holds, over
// 1,000,000 records whose variable field fills a 200 MB heap, beside GNU
// grep -F -c over the same heap file in the same run. The table and heap
// are written directly in their file formats (db/var_heap.h) to keep the
// set-up short.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dbwin/full_text_search.h"
#include "dbwin/search_state.h"
#include "runtime/core/macro.h"
#include "runtime/core/host.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

constexpr long kRecords = 1000000;
constexpr size_t kValueLength = 200;  // 205 bytes a slot: 205 MB
// None of the pool words holds a q, so no slice of the pool can contain this text, and every
// search runs through the whole heap.
const char kAbsent[] = "quixotic zebra";

std::string benchDir() {
  // Made on the first call; the atexit handler removes the folder and everything in it at exit,
  // and calls benchDir() again to get the same cached name.
  static const std::string dir = [] {
    char tmpl[] = "/tmp/bench-search-XXXXXX";
    std::string d = mkdtemp(tmpl);
    std::atexit([] { std::filesystem::remove_all(benchDir()); });
    return d;
  }();
  return dir;
}

// Gives the bytes of v low byte first: 206 gives CE 00 00 00.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// NAME C 20, TEXT V: every record's value a slice of a random pool of
// words, written slot after slot.
void makeTable() {
  static bool made = false;
  if (made) return;
  made = true;
  lexmere::registerCoreModules();
  xb::rdd::setDefaultDriver("LXMRDD");
  std::string file = benchDir() + "/big.dbf";
  // The program writes an empty table first, so the header comes from its own writer, and the
  // records are appended by hand below.
  xb::macro::eval("LXDBCREATE('" + file + "', 'NAME,C,20:TEXT,V,6:')");
  std::string dbf;
  {
    std::ifstream in(file, std::ios::binary);
    dbf.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Bytes 8 and 9 of the dBASE header hold the header length, low byte first. The file is cut
  // there so the records can follow it directly.
  size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  dbf.resize(header);
  std::mt19937 rng(42);
  std::string pool;
  const char* words[] = {"water ", "stone ", "river ", "mountain ", "bird ", "tree ", "fire ", "night ", "sun "};
  while (pool.size() < 1 << 20) pool += words[rng() % 9];
  std::ofstream heap(benchDir() + "/big.var", std::ios::binary);
  // The heap starts with one byte, so the first slot is at offset 1.
  heap.put('\x13');
  uint64_t offset = 1;
  std::string records;
  records.reserve(static_cast<size_t>(kRecords) * 27);
  for (long r = 1; r <= kRecords; ++r) {
    // at stays below pool.size() - 200, so a 200-byte slice always fits inside the pool.
    size_t at = rng() % (pool.size() - kValueLength);
    heap.write(pool.data() + at, kValueLength);
    // Each slot ends with the record number and one closing byte, 5 bytes after the text.
    std::string tail = le32(static_cast<uint32_t>(r)) + "\x12";
    heap.write(tail.data(), 5);
    char name[21];
    std::snprintf(name, sizeof name, "%-20ld", r);
    // One record is 27 bytes: the blank deletion flag, NAME left-aligned to 20, then the 6-byte V
    // field. That field holds 4 bytes of heap offset, the length 200 and a zero. Record 2 points
    // at offset 206.
    records += ' ';
    records.append(name, 20);
    records += le32(static_cast<uint32_t>(offset)) + std::string(1, static_cast<char>(kValueLength)) + std::string(1, '\0');
    offset += kValueLength + 5;
  }
  uint32_t count = kRecords;
  // Bytes 4 to 7 of the header take the record count, and the table ends with the 0x1A end-of-file
  // byte.
  std::memcpy(&dbf[4], &count, 4);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << dbf << records << '\x1A';
}

void openTable() {
  makeTable();
  xb::macro::eval("LXUSE('" + benchDir() + "/big.dbf', 1)");
}

class QuietHost : public xb::ConsoleHost {
 public:
  // Any message box raised while searching answers OK at once instead of waiting for input.
  int messageBox(const std::string&, const std::string&, xb::Buttons, xb::Icon, int) override { return xb::ID_OK; }
};

void BM_SearchItAbsentText(benchmark::State& state) {
  openTable();
  QuietHost quiet;
  xb::HostScope scope(quiet);
  for (auto _ : state) {
    // Each iteration gets a fresh default engine with only the text set, so no search starts from
    // the state the previous one left.
    lexmere::dbwin::search_engine() = lexmere::dbwin::SearchEngine{};
    lexmere::dbwin::search_engine().position.text = kAbsent;
    benchmark::DoNotOptimize(lexmere::dbwin::search_it(1, false));
  }
  // Counted as the heap's slot bytes: 1,000,000 × 205 per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (kValueLength + 5));
}
BENCHMARK(BM_SearchItAbsentText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrepCountAbsentText(benchmark::State& state) {
  makeTable();
  std::string heap = benchDir() + "/big.var";
  for (auto _ : state) {
    pid_t pid = fork();
    // The child throws grep's count away and leaves with 127 if exec fails. Waiting for it puts
    // the whole process inside the timing.
    if (pid == 0) {
      std::freopen("/dev/null", "w", stdout);
      execlp("grep", "grep", "-F", "-c", kAbsent, heap.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords * (kValueLength + 5));
}
BENCHMARK(BM_GrepCountAbsentText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
