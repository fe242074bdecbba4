#include "db/table_sort.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "db/assist_support.h"
#include "db/file_replace.h"
#include "db/lxm_area.h"
#include "db/progress_blocks.h"
#include "db/table_use.h"
#include "db/temp_names.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/table_ops.h"
#include "shell/native_block.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

constexpr size_t kDescriptorSize = 32;
// Descriptor bytes 12-15: the V mark and the displacement bytes beside it.
constexpr size_t kMarkOffset = 12;
constexpr size_t kMarkSize = 4;

const char* const kCompanions[] = {".dbt", ".fpt", ".var", ".vdx", ".ntx"};

bool readAll(const std::string& path, size_t offset, size_t size, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.assign(size, '\0');
  ssize_t got = ::pread(fd, out.data(), size, static_cast<off_t>(offset));
  ::close(fd);
  return got == static_cast<ssize_t>(size);
}

// The header bytes of a table file ("" when it cannot be read).
std::string tableHeader(const std::string& path) {
  std::string head;
  if (!readAll(path, 0, kDescriptorSize, head)) return {};
  size_t length = static_cast<unsigned char>(head[8]) | static_cast<unsigned char>(head[9]) << 8;
  return readAll(path, 0, length, head) ? head : std::string();
}

// Gives the V fields of the copy their marks back, from the original's
// descriptors (same fields in the same order).
bool restoreVarMarks(const std::string& copy, const std::string& originalHeader, const std::vector<size_t>& varFields) {
  int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t i : varFields) {
    size_t at = kDescriptorSize + kDescriptorSize * i + kMarkOffset;
    ok = ok && at + kMarkSize <= originalHeader.size() &&
         xb::io::ops().pwrite(fd, originalHeader.data() + at, kMarkSize, static_cast<off_t>(at)) ==
             static_cast<ssize_t>(kMarkSize);
  }
  ok = ok && xb::io::ops().sync(fd, false) == 0;
  return xb::io::ops().close(fd) == 0 && ok;
}

void removeTable(const std::string& stem) {
  std::remove((stem + ".dbf").c_str());
  for (const char* ext : kCompanions) std::remove((stem + ext).c_str());
}

// The sorted copy's files take the target's names, all or none; a
// companion the copy does not have is then no longer the target's either.
bool moveIntoPlace(const std::string& tempStem, const std::string& target, bool keepTargetHeap) {
  int osError = 0;
  return move_table_into_place(tempStem + ".dbf", target + ".dbf", {".dbt", ".fpt", ".var", ".vdx"},
                               keepTargetHeap ? std::vector<std::string>{".var", ".vdx"} : std::vector<std::string>{},
                               &osError);
}

// The copy in index order into the temporary table; false when it failed
// or the step block cancelled it.
bool copySorted(const std::string& table, const std::string& index, const std::string& tempStem, bool rest,
                const ProgressBlocks& progress) {
  assist::CommandArea source(table, "DBFNTX", "", true);
  if (!source.ok() || !source.area().orderListAdd(index, "")) return false;
  WorkArea& src = source.area();
  progress.start(static_cast<long>(src.recCount()));
  if (!rest) src.goTop();
  bool cancelled = false;
  xb::rdd::TransferSpec spec;
  spec.path = tempStem + ".dbf";
  spec.driver = "DBFNTX";
  spec.scope.rest = rest;
  spec.scope.whileBlock = shell::make_native_block([&](std::span<const Item>) -> Item {
    cancelled = cancelled || !progress.step(static_cast<long>(src.recNo()));
    return xb::lgc(!cancelled);
  });
  return xb::rdd::copyTo(src, spec) && !cancelled;
}

// The copy opens as a table.
bool opens(const std::string& path) {
  assist::CommandArea check(path, "DBFNTX", "", true);
  return check.ok();
}

void reopenInCurrentArea(const std::string& path) {
  UseRequest r;
  r.file = path;
  lx_use(r);
}

Item fnSort(xb::Args& a) {
  return xb::str(sort_table(std::string(a.strAt(0)), a.logAt(1), a[2], a[3]));
}

Item fnBuildTmpFile(xb::Args& a) {
  return xb::str(build_sort_map(std::string(a.strAt(0)), std::string(a.strAt(1))));
}

}  // namespace

std::string sort_table(const std::string& targetName, bool rest, const Item& start, const Item& step) {
  WorkArea* w = assist::current_area();
  if (!w) return {};
  w->flush();
  std::string table = assist::table_path(*w);
  std::string target = xb::rdd::replaceExtension(assist::trim(targetName), "");
  if (target.find('/') == std::string::npos) target = xb::rdd::folderOf(table) + target;
  std::string header = tableHeader(table);
  std::vector<size_t> varFields;
  for (size_t i = 0; i < w->fields().size(); ++i)
    if (w->fields()[i].type == 'V') varFields.push_back(i);
  std::string heap = w->info(DBI_LXM_VARNAME, Item()).asString();
  bool sameTable = shell::path_same_table(shell::path_get_full(table), shell::path_get_full(target + ".dbf"));
  ProgressBlocks progress(start, step);
  assist::BusyTable busy(table);
  lx_use_close();

  std::vector<std::string> companions(std::begin(kCompanions), std::end(kCompanions));
  std::string tempStem =
      create_unique_table(xb::rdd::folderOf(target), xb::rdd::fileStem(target) + "_lx_temp_", companions);
  // Whatever stops the sort (a cancel, a failure, an error the handler
  // breaks on) leaves the table as it was and open again.
  auto abandon = [&] {
    if (!tempStem.empty()) removeTable(tempStem);
    reopenInCurrentArea(table);
  };
  bool done = false;
  try {
    done = !tempStem.empty() && !header.empty() && copySorted(table, target + ".ntx", tempStem, rest, progress);
    if (done && !varFields.empty()) {
      done = restoreVarMarks(tempStem + ".dbf", header, varFields) &&
             (sameTable || heap.empty() || copy_file_safely(heap, tempStem + ".var"));
    }
    done = done && opens(tempStem + ".dbf") && moveIntoPlace(tempStem, target, sameTable && !varFields.empty());
  } catch (...) {
    abandon();
    throw;
  }
  if (!done) {
    abandon();
    return {};
  }
  reopenInCurrentArea(target + ".dbf");
  std::remove((target + ".ntx").c_str());
  return target + ".dbf";
}

std::string build_sort_map(const std::string& tableName, const std::string& index) {
  std::string table = xb::rdd::findExisting(table_file_name(tableName));
  std::string map = create_unique_file(xb::rdd::folderOf(table), "sort_", ".tmp");
  if (map.empty()) return {};
  std::vector<xb::rdd::FieldSpec> structure = {
      {"FIELD_NAME", "C", 10, 0}, {"FIELD_TYPE", "C", 1, 0}, {"FIELD_LEN", "N", 4, 0}, {"FIELD_DEC", "N", 3, 0}};
  if (!xb::rdd::createTable(map, structure, "DBFNTX", std::nullopt, "")) {
    std::remove(map.c_str());
    return {};
  }
  assist::CommandArea source(table, "", "", true);
  if (!source.ok() || !source.area().orderListAdd(index, "")) return {};
  WorkArea& src = source.area();
  uint32_t count = src.recCount();
  assist::CommandArea sortMap(map, "DBFNTX");
  if (!sortMap.ok()) return {};
  WorkArea& m = sortMap.area();
  bool locked = false;
  if (!m.lock(xb::rdd::LockKind::File, 0, locked) || !locked) return {};
  for (uint32_t i = 0; i < count; ++i) {
    if (!m.append(false)) return {};
  }
  long position = 0;
  for (src.goTop(); !src.eof(); src.skip(1)) {
    m.goTo(src.recNo());
    m.putValue(1, xb::str(std::to_string(++position)));
  }
  m.unlock(0);
  return map;
}

void register_table_sort() {
  static const xb::FuncDef defs[] = {
      {"SORT", fnSort, xb::kSideEffect},
      {"BUILDTMPFILE", fnBuildTmpFile, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
