#include "db/table_create.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dbf_header.h"
#include "db/file_replace.h"
#include "db/table_in_use.h"
#include "db/table_structure.h"
#include "db/table_switch.h"
#include "db/table_use.h"
#include "db/var_heap.h"
#include "runtime/core/error.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

namespace codec = xb::rdd::codec;
using xb::rdd::DbFile;

std::string dbtHeader() {
  std::string h(512, ' ');
  codec::putLe32(reinterpret_cast<uint8_t*>(h.data()), 1);
  return h;
}

std::string fptHeader() {
  int b = 0;
  if (xb::rdd::Driver* d = xb::rdd::findDriver(xb::rdd::defaultDriverName())) b = d->memoBlockSize;
  if (xb::sets().memoBlockSize > 0) b = xb::sets().memoBlockSize;
  if (b <= 0) b = 64;
  std::string h(512, '\0');
  auto* p = reinterpret_cast<uint8_t*>(h.data());
  codec::putBe32(p, static_cast<uint32_t>((1024 + b - 1) / b));
  codec::putBe32(p + 4, static_cast<uint32_t>(b));
  h.replace(8, 7, "SIxMemo");
  return h;
}

// The files of a new table, each written under a temporary name first.
class NewFiles {
 public:
  bool add(const std::string& path, const std::string& data) {
    int os = 0;
    auto f = DbFile::createTemp(path, &os);
    if (!f) return false;
    bool ok = f->writeAt(0, data.data(), data.size());
    files_.push_back(std::move(f));
    return ok;
  }
  // Renames every file into place, the table itself (the first) last.
  bool commit() {
    for (size_t i = files_.size(); i-- > 0;)
      if (!files_[i]->commit()) return false;
    return true;
  }
  int tableDescriptor() const { return files_.empty() ? -1 : files_.front()->fd(); }
  // Files not committed are removed when this goes.

 private:
  std::vector<std::unique_ptr<DbFile>> files_;
};

}  // namespace

xb::Item lx_db_create(std::span<const xb::Item> args) {
  auto arg = [&](size_t i) -> const xb::Item& { return i < args.size() ? args[i] : xb::Args::nilItem(); };
  bool create = true;
  if (arg(2).isLogical()) create = arg(2).asLogical();
  if (arg(5).isLogical()) create = arg(5).asLogical();

  if (create && arg(0).str().empty()) return xb::num(-1);
  Structure s;
  std::string why;
  std::string header;
  if (!structure_from_args(args, s, &why) || !build_header(s.fields, header, &why)) {
    xb::errorRT(xb::EG_ARG, 1, "LXDBCREATE", args, "Argument error: " + why);
    return create ? xb::num(-1) : xb::Item();
  }
  if (!create) return xb::str(header);

  std::string name = table_file_name(arg(0).str());
  std::string path = xb::rdd::normalisePath(name);
  bool hasVar = false;
  for (const FieldDef& f : s.fields)
    if (f.type == 'V') hasVar = true;
  uint8_t version = static_cast<uint8_t>(header[0]);

  xb::rdd::TableHold alone;
  if (!hold_for_replacement(path, alone)) return xb::num(-1);
  // A table there already is replaced through the switch of its files
  // (table_switch.h), the new files made in a work folder beside it: a
  // kill leaves it whole or the new table whole, never its table file
  // beside the new empty heap or memo file. A switch of it that a killed
  // process left is settled first, as the next open would.
  std::optional<SideFolder> side;
  std::string built = path;
  std::string problem;
  if (xb::rdd::fileExists(path)) {
    if (!settle_table_switch(path, &problem)) return xb::num(-1);
    side.emplace(path);
    if (!side->ok()) return xb::num(-1);
    // Named with the table's extension, which names its heap's too.
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    built = side->file("new" + (dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                    ? path.substr(dot)
                                    : std::string()));
  }
  NewFiles files;
  std::vector<std::string> companions;
  auto add = [&](const std::string& ext, const std::string& data) {
    companions.push_back(ext);
    return files.add(xb::rdd::replaceExtension(built, ext), data);
  };
  bool ok = files.add(built, header + '\x1A');
  if (ok && version == 0x83) ok = add(".dbt", dbtHeader());
  if (ok && version == 0xF5) ok = add(".fpt", fptHeader());
  const std::string heap = VarHeap::pathFor(built);
  if (ok && hasVar) ok = add(heap.substr(heap.rfind('.')), std::string(1, static_cast<char>(VarHeap::kNewFormatMark)));
  if (!ok || !files.commit()) return xb::num(-1);
  int osError = 0;
  if (side && !put_table_in_place(built, path, companions, {}, &osError)) return xb::num(-1);
  long handle = files.tableDescriptor();

  if (!s.aliases.empty() && shell::is_registered("LXFIELDSETALIAS")) {
    xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
    int prev = t.current();
    UseRequest use;
    use.file = name;
    use.area = 0;
    lx_use(use);
    for (const auto& [field, alias] : s.aliases) shell::call_registered("LXFIELDSETALIAS", {xb::str(field), alias});
    lx_use_close();
    t.select(prev);
  }
  return xb::num(handle);
}

}  // namespace lexmere::db
