// Tables as a user's files bring them: a DBF with its memo, index and
// heap files, opened through each driver, walked both ways, every field
// read, each value written back, the index searched with the keys read,
// and text appended to it through DELIM and SDF.
//
// Input members: 0 the .dbf, 1 the memo (.dbt for DBFNTX and LXMRDD, .fpt
// for DBFFPT), 2 the .ntx, 3 the .var heap, 4 a text file for APPEND FROM.
#include "fuzz_target.h"
#include "runtime/core/item.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"

namespace {

using namespace xb::rdd;

void seekKeys(WorkArea& a) {
  std::vector<xb::Item> keys;
  a.goTop();
  for (int n = 0; n < 20 && !a.eof(); ++n) {
    if (a.fieldCount() > 0) keys.push_back(a.getValue(1));
    a.skip(1);
  }
  for (const xb::Item& k : keys) {
    a.seek(false, k, false);
    a.seek(true, k, true);
    a.skip(1);
    a.skip(-2);
  }
}

void useAndRead(const lexmere::fuzz::ScratchDir& dir, const char* driver, bool withIndex) {
  const std::string table = dir.path() + "/t.dbf";
  lexmere::fuzz::refusedOrDone([&] {
    if (!useArea(true, driver, table, "T", false, false)) return;
    WorkArea* a = AreaTable::global().currentArea();
    if (!a) return;
    lexmere::fuzz::walkArea(*a);
    if (withIndex && a->orderListAdd(dir.path() + "/t.ntx", "")) {
      lexmere::fuzz::walkArea(*a);
      seekKeys(*a);
    }
  });
  lexmere::fuzz::closeAllTables();
}

void appendText(const lexmere::fuzz::ScratchDir& dir, const char* textDriver, const char* delimiter) {
  lexmere::fuzz::refusedOrDone([&] {
    if (!useArea(true, "DBFNTX", dir.path() + "/t.dbf", "T", false, false)) return;
    WorkArea* a = AreaTable::global().currentArea();
    if (!a) return;
    TransferSpec spec;
    spec.path = dir.path() + "/in.txt";
    spec.driver = textDriver;
    spec.delimiter = delimiter;
    appendFrom(*a, spec);
  });
  lexmere::fuzz::closeAllTables();
}

}  // namespace

LEXMERE_FUZZ_TARGET(table) {
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 5);
  if (!m.has(0)) return;
  struct Variant {
    const char* driver;
    const char* memo;
  } const variants[] = {{"DBFNTX", "t.dbt"}, {"DBFFPT", "t.fpt"}, {"LXMRDD", "t.dbt"}};
  for (const Variant& v : variants) {
    // Every variant starts from the input's bytes: the one before may have
    // written to them.
    lexmere::fuzz::ScratchDir dir;
    dir.write("t.dbf", m.at(0));
    if (m.has(1)) dir.write(v.memo, m.at(1));
    if (m.has(2)) dir.write("t.ntx", m.at(2));
    if (m.has(3)) dir.write("t.var", m.at(3));
    useAndRead(dir, v.driver, m.has(2));
  }
  if (m.has(4)) {
    for (auto [driver, delimiter] : {std::pair{"DELIM", ""}, {"DELIM", "BLANK"}, {"SDF", ""}}) {
      lexmere::fuzz::ScratchDir dir;
      dir.write("t.dbf", m.at(0));
      if (m.has(1)) dir.write("t.dbt", m.at(1));
      dir.write("in.txt", m.at(4));
      appendText(dir, driver, delimiter);
    }
  }
}
