#include "procs/new_table.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/table_create.h"
#include "db/table_switch.h"
#include "db/table_use.h"
#include "procs/trapped.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/table_hold.h"
#include "runtime/rdd/table_ops.h"

namespace lexmere::procs {
namespace {

constexpr std::string_view kOwnDriver = "LXMRDD";
// The files that make up a table's content, besides the .dbf itself.
constexpr const char* kCompanions[] = {".var", ".vdx", ".dbt", ".fpt", ".inf"};

}  // namespace

NewTable::~NewTable() {
  std::string ignored;
  close(&ignored);
}

bool NewTable::prepare(const std::string& target, std::string* error) {
  target_ = xb::rdd::normalisePath(db::table_file_name(target));
  // A work folder that a killed process left goes at the next cleaning of
  // the folder, unless the switch it was cut short in still needs it.
  folder_.emplace(target_);
  if (!folder_->ok()) {
    *error = "Cannot create " + target_ + ": " + std::strerror(folder_->osError());
    return false;
  }
  const size_t slash = target_.rfind('/');
  built_ = folder_->file(slash == std::string::npos ? target_ : target_.substr(slash + 1));
  return true;
}

bool NewTable::create(const xb::Item& structure, int memo_block_size, std::string* error) {
  int& block = xb::sets().memoBlockSize;
  const int previous_block = block;
  if (memo_block_size > 0) block = memo_block_size;
  xb::Item made;
  const bool ok = trapped(
      [&] {
        made = db::lx_db_create(std::vector<xb::Item>{xb::str(built_), structure});
        return true;
      },
      error);
  block = previous_block;
  if (!ok) return false;
  if (!made.isNumeric() || made.asDouble() <= 0) {
    *error = "Cannot create " + target_;
    return false;
  }
  return true;
}

bool NewTable::open(const std::string& alias, std::string* error) {
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  const int previous = t.current();
  const bool ok = trapped([&] { return xb::rdd::useArea(true, kOwnDriver, built_, alias, false, false); }, error);
  if (ok && t.currentArea()) area_ = t.current();
  t.select(previous);
  if (!area_ && error->empty()) *error = "Cannot open " + target_;
  return area_ != 0;
}

xb::rdd::WorkArea& NewTable::area() { return *xb::rdd::AreaTable::global().at(area_); }

bool NewTable::close(std::string* error) {
  if (!area_) return true;
  const int n = std::exchange(area_, 0);
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  const int previous = t.current();
  const bool ok = trapped([&] { return t.close(n); }, error);
  if (previous != n) t.select(previous);
  return ok;
}

bool NewTable::commit(std::string* error) {
  if (!close(error)) return false;
  // A switch of the target that a killed process left is settled first, as
  // the next open would: until then its backups may be the only copies of
  // the target's files, and no new switch may begin.
  std::string problem;
  if (!db::settle_table_switch(target_, &problem)) {
    *error = problem;
    return false;
  }
  // Not under another open of the table, which would go on with the old
  // files; held, no open begins until the new ones are in place.
  xb::rdd::TableHold alone(target_);
  if (alone.refused()) {
    *error = xb::rdd::tableInUseText(alone.path());
    return false;
  }
  // All files or none, even for a process killed in the middle: an older
  // table stays as it was until the switch is complete.
  int osError = 0;
  if (!db::put_table_in_place(built_, target_, {std::begin(kCompanions), std::end(kCompanions)}, {},
                              &osError)) {
    *error = "Cannot replace " + target_ + ": " + std::strerror(osError);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
