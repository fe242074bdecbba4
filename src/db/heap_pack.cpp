#include "db/heap_pack.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "db/file_replace.h"
#include "db/lxm_area.h"
#include "db/table_layout.h"
#include "db/table_switch.h"
#include "db/var_heap.h"
#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/stored_evaluation.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/table_ops.h"
#include "shell/log.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

uint64_t sizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// What shows that a file was written: its size and modification time.
struct FileState {
  int64_t size = -1;
  int64_t sec = 0, nsec = 0;
  bool operator==(const FileState&) const = default;
};
FileState stateOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The records a table file holds by its header; -1 when it cannot be read.
int64_t recordCountOf(const std::string& path) {
  int os = 0;
  auto f = xb::rdd::DbFile::open(path, xb::rdd::DbFile::Mode::ReadOnly, &os);
  TableLayout layout;
  if (!f || !read_table_layout(*f, layout, nullptr)) return -1;
  return layout.recCount;
}

// The copy gets the memo file kind and block size of the table it copies,
// and sees every record, deleted or not.
class CopySettings {
 public:
  CopySettings(xb::rdd::Driver& d, int memoType, int blockSize)
      : d_(d), memoType_(d.memoType), driverBlock_(d.memoBlockSize), setBlock_(xb::sets().memoBlockSize),
        deleted_(xb::sets().deleted) {
    if (memoType != xb::rdd::DB_MEMO_NONE) {
      d.memoType = memoType;
      if (blockSize > 0) {
        d.memoBlockSize = blockSize;
        xb::sets().memoBlockSize = 0;
      }
    }
    xb::sets().deleted = false;
  }
  ~CopySettings() {
    d_.memoType = memoType_;
    d_.memoBlockSize = driverBlock_;
    xb::sets().memoBlockSize = setBlock_;
    xb::sets().deleted = deleted_;
  }
  CopySettings(const CopySettings&) = delete;
  CopySettings& operator=(const CopySettings&) = delete;

 private:
  xb::rdd::Driver& d_;
  int memoType_, driverBlock_, setBlock_;
  bool deleted_;
};

}  // namespace

void lxmrdd_var_pack(const Item& whileBlock, const Item& forBlock) {
  AreaTable& t = AreaTable::global();
  WorkArea* w = t.currentArea();
  if (!w) return;
  std::string heap = w->info(DBI_LXM_VARNAME, Item()).asString();
  if (heap.empty()) return;
  // A table open read-only is not written, its files not replaced either.
  if (w->info(xb::rdd::DBI_ISREADONLY, Item()).asLogical()) {
    w->raise(xb::EG_READONLY, xb::rdd::EDBF_READONLY, "the table is open read-only");
    return;
  }
  std::string table = w->info(xb::rdd::DBI_FULLPATH, Item()).asString();
  std::string memoExt = w->info(xb::rdd::DBI_MEMOEXT, Item()).asString();
  std::string memo = memoExt.empty() ? std::string() : xb::rdd::findExisting(xb::rdd::replaceExtension(table, memoExt));
  int memoType = static_cast<int>(w->info(xb::rdd::DBI_MEMOTYPE, Item()).asInt());
  int memoBlock = static_cast<int>(w->info(xb::rdd::DBI_MEMOBLOCKSIZE, Item()).asInt());
  bool shared = w->info(xb::rdd::DBI_SHARED, Item()).asLogical();
  std::string alias = w->alias();
  std::string driver = w->driver().name();
  std::string filter = w->filterText();
  // A filter read from the table's description stays restricted.
  unsigned filterFlags = xb::evaluatesStored(w->filterBlock()) ? xb::macro::kNoSideEffects : xb::macro::kDefault;
  int area = t.current();

  // The table opens again as it was; a failure before that is logged and
  // breaks off the caller.
  auto reopen = [&] {
    t.select(area);
    if (t.currentArea()) t.close(area);
    if (!xb::rdd::useArea(false, driver, table, alias, shared, false)) return;
    t.currentArea()->setAlias(alias);  // tables opened without one stay so
    if (!filter.empty()) t.currentArea()->setFilter(Item::block(xb::macro::compile(filter, filterFlags)), filter);
  };
  auto fail = [&]() {
    shell::log_text("ERROR: " + table + ": An error occured while packing");
    throw xb::Break{};
  };

  // Work files of packs that were killed go first.
  std::string folder = xb::rdd::folderOf(table);
  remove_abandoned_work_files(folder.empty() ? "." : folder);
  bool granted = false;
  if (!w->lock(xb::rdd::LockKind::File, 0, granted) || !granted) fail();
  w->flush();
  std::vector<std::string> files = {table, heap, memo};
  std::vector<FileState> before;
  for (const std::string& f : files) before.push_back(stateOf(f));
  uint64_t oldSize = sizeOf(heap);
  uint32_t count = w->recCount();
  SideFolder side(table);
  if (!side.ok()) {
    w->unlock(0);
    fail();
  }
  std::string copy = side.file(baseName(table));
  bool copied = false;
  w->clearFilter();
  w->orderListClear();
  try {
    w->goTop();
    CopySettings settings(w->driver(), memoType, memoBlock);
    xb::rdd::TransferSpec spec;
    spec.path = copy;
    spec.driver = driver;
    spec.scope.whileBlock = whileBlock;
    spec.scope.forBlock = forBlock;
    copied = xb::rdd::copyTo(*w, spec);
  } catch (...) {
    shell::log_text("ERROR: " + table + ": An error occured while packing");
    reopen();
    throw;
  }
  t.close(area);

  std::string copyHeap = VarHeap::pathFor(copy);
  std::vector<FileSwap> swaps = {{copyHeap, heap, heap + ".bak"}};
  if (!memo.empty()) swaps.push_back({xb::rdd::replaceExtension(copy, memoExt), memo, memo + ".bak"});
  swaps.push_back({copy, table, table + ".bak"});
  // The files are swapped only while nobody else has the table open (a
  // process still holding the old files would write into the backups) and
  // when nothing was written since the copy began.
  auto alone = open_table_exclusively(table);
  bool unchanged = alone != nullptr;
  for (size_t i = 0; i < files.size() && unchanged; ++i) unchanged = stateOf(files[i]) == before[i];
  int osError = 0;
  if (!copied || !unchanged || recordCountOf(copy) != static_cast<int64_t>(count) ||
      !switch_table_files(table, swaps, &osError)) {
    alone.reset();
    reopen();
    fail();
  }
  alone.reset();
  shell::log_text("NOTE: " + heap + ": Packing finished, old file size = " + std::to_string(oldSize) +
                  ", new file size = " + std::to_string(sizeOf(heap)));
  reopen();
}

namespace {

Item fnVarPack(xb::Args& a) {
  lxmrdd_var_pack(a[0], a[1]);
  return Item();
}

}  // namespace

void register_heap_pack_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXMRDD_VARPACK", fnVarPack, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
