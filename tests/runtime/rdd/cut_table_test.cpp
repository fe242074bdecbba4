// A table file that another program cuts short while it is open, exclusively
// or shared (a copy over the file, a restore by another tool). Its records
// are read through a map of the file, and reading a page the file no
// longer has must not end the process: each record reads right or fails
// with the corruption error that a short read gives, never as other bytes.
#include "rdd_test_env.h"
#include "runtime/rdd/dbf_area.h"

namespace xb::rddtest {
namespace {

using rdd::AreaTable;

constexpr int kRecords = 2000;
constexpr int kWidth = 200;

std::string nameOf(int rec) { return "record " + std::to_string(rec); }

class CutTable : public TableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CutTable, RecordsPastTheCutAreReportedAndTheRestReadRight) {
  const bool shared = GetParam();
  ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"NAME", "C", kWidth, 0}}, "DBFNTX", false, ""));
  auto* w = AreaTable::global().currentArea();
  for (int rec = 1; rec <= kRecords; ++rec) ASSERT_TRUE(w->append(true) && w->putValue(1, Item::string(nameOf(rec))));
  AreaTable::global().closeAll();
  const size_t header = 32 + 32 + 2;
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "T", shared, false));
  w = AreaTable::global().currentArea();

  // Jumps read each record alone, through the map.
  auto readAll = [&](int& right, int& wrong, int& cut) {
    right = wrong = cut = 0;
    for (int rec = kRecords; rec >= 1; rec -= 3) {
      std::string name;
      auto e = errorOf([&] {
        w->goTo(static_cast<uint32_t>(rec));
        name = std::string(w->getValue(1).asString());
      });
      if (e && e->genCode == EG_CORRUPTION)
        ++cut;
      else if (!e && name.substr(0, name.find_last_not_of(' ') + 1) == nameOf(rec))
        ++right;
      else
        ++wrong;
    }
  };
  int right, wrong, cut;
  readAll(right, wrong, cut);
  ASSERT_EQ(wrong + cut, 0);
  // An odd size: past the new end, its page shows zeros, the pages after
  // it fault.
  const size_t kept = 1000;
  truncateFile("t.dbf", header + kept * (kWidth + 1) + kWidth / 2 + 1);
  readAll(right, wrong, cut);
  EXPECT_EQ(wrong, 0);
  int visitedKept = 0;
  for (int rec = kRecords; rec >= 1; rec -= 3) visitedKept += rec <= static_cast<int>(kept);
  EXPECT_EQ(right, visitedKept);
  EXPECT_EQ(right + cut, (kRecords + 2) / 3);
  AreaTable::global().closeAll();
}

INSTANTIATE_TEST_SUITE_P(ExclusiveAndShared, CutTable, ::testing::Bool());

}  // namespace
}  // namespace xb::rddtest
