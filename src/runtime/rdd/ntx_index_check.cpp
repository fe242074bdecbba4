// The one rule of every open of an index file (ORDLISTADD, LXUSE with an
// index, LXSETINDEX and the views through it, SORT and REPLACE by an
// index): an index that may disagree with its table is built again before
// it is used.
//
// What the rule sees:
// - a writer of this program killed with changes under way: its slot left
//   in the index header (ntx_index.h), whatever the clocks say;
// - a change made by this program without the index, in any process: the
//   table's change count has moved past the count the index holds
//   (dbf_area.h), even within one tick of the clock; so is a table put
//   back from a copy beside an index that went on with later changes
//   (their counts differ);
// - a change made by another program: the table's files changed later
//   than the index file (ntx_index_times.cpp), and an index whose time
//   lies in the future, which no later change could pass.
// What it cannot see: another program's change within the same tick of
// the clock as this program's last write of the index, or one whose files
// got back an earlier time (a copy with its times kept that this program
// never counted); an index file changed or put back by another program;
// a table and an index put back from copies of different days that happen
// to hold the same count.
#include <ctime>

#include "runtime/rdd/ntx_area.h"

namespace xb::rdd {

namespace {
// How far an index's time may lie ahead of the clock (another machine's
// clock writing to a shared folder) before it counts as in the future.
constexpr time_t kClockSlackSeconds = 2;
}  // namespace

bool NtxArea::lastDataChange(timespec& at) {
  at = timespec{};
  for (DbFile* f : dataFiles()) {
    timespec changed{};
    if (!f || !f->changedAt(changed)) return false;
    if (laterThan(changed, at)) at = changed;
  }
  return true;
}

std::string NtxArea::whyOutOfStep(Order& o) {
  NtxIndex& x = *o.index;
  // Count and slots are read as one: a writer moves the table's count and
  // the index's under the count's lock.
  DbFile& table = *dataFile();
  table.lock(kChangeCountLockPos, 1, false, true);
  struct Release {
    DbFile& file;
    ~Release() { file.unlock(kChangeCountLockPos, 1); }
  } release{table};
  if (!x.lockRead() || !x.refresh()) {
    x.unlock();
    return "cannot be read: " + x.problem();
  }
  x.unlock();
  if (x.leftByKilledWriter()) return "was left by a writer killed with changes under way";
  const NtxIndex::Header& h = x.header();
  uint32_t count = 0;
  if (h.countsChanges && readChangeCount(count) && count != h.tableChanges)
    return "misses changes made to " + tablePath() + " without it";
  timespec data{}, index{};
  if (!lastDataChange(data) || !x.file().changedAt(index)) return {};
  if (laterThan(data, index)) return "is older than the last change of " + tablePath();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec += kClockSlackSeconds;
  if (laterThan(index, now)) return "has a time in the future";
  return {};
}

bool NtxArea::putInStep(std::unique_ptr<Order>& o) {
  const std::string why = whyOutOfStep(*o);
  if (why.empty()) return true;
  const std::string path = o->index->path();
  const std::string warning = "WARNING: " + path + " " + why;
  if (isReadOnly() || o->index->file().readOnly()) {
    warn(warning + " and is used as it is: the table is open read-only");
    return true;
  }
  if (!o->index->takeAlone()) {
    warn(warning + " and is used as it is: another program has it open");
    return true;
  }
  // However the build ends, other opens of the index do not wait for an
  // order that is not replaced.
  struct ShareAgain {
    NtxIndex* index;
    ~ShareAgain() {
      if (index) index->shareAgain();
    }
  } held{o->index.get()};
  const ChangesHold hold(*this);
  if (!hold.held()) {
    warn(warning + " and is used as it is: another program is changing the table");
    return true;
  }
  const NtxIndex::Header h = o->index->header();
  auto fresh = buildOrder(path, h.tag, h.keyExpr, o->keyBlock, h.forExpr, o->forBlock, h.unique, h.descend,
                          OrderCondInfo{});
  if (!fresh) return false;
  held.index = nullptr;
  fresh->name = o->name;
  o = std::move(fresh);
  warn(warning + ": built again");
  return true;
}

}  // namespace xb::rdd
