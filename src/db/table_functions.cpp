// The script-level functions that open, create, close, test, name and copy
// tables.
#include "db/table_functions.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "db/dbf_header.h"
#include "db/field_rename.h"
#include "db/table_create.h"
#include "db/table_save_as.h"
#include "db/table_use.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rtl/files.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;
using xb::rdd::AreaTable;

// Trims spaces only; an empty or all-space text gives an empty string.
std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The first 8 bytes of a file ("" when it cannot be read).
std::string firstBytes(const std::string& name) {
  // Reads at offset 0 with pread, so the handle's file position does not matter; a file shorter
  // than 8 bytes gives fewer bytes.
  int h = xb::files::open(name, xb::files::FO_READ | xb::files::FO_DENYNONE);
  if (h < 0) return {};
  char buf[8];
  ssize_t n = ::pread(xb::files::descriptor(h), buf, sizeof buf, 0);
  xb::files::close(h);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

Item fnLxUse(Args& a) {
  // With no argument LXUSE closes the current table and answers whether that worked.
  if (a.size() == 0) return xb::lgc(lx_use_close());
  UseRequest r;
  r.file = std::string(a.strAt(0));
  // Two arguments with a numeric second mean (file, area); otherwise the second is an index, the
  // third an area and the fourth the exclusive flag.
  if (a.size() == 2 && a.isNumeric(1)) {
    r.area = static_cast<int>(a.intAt(1));
  } else {
    r.index = trimmed(a.strAt(1));
    if (a.isNumeric(2)) r.area = static_cast<int>(a.intAt(2));
    r.exclusive = a.logAt(3);
  }
  return xb::num(lx_use(r));
}

Item fnLxDbCreate(Args& a) { return lx_db_create(a.all()); }

Item fnTrueDbf(Args& a) {
  // TRUEDBF adds .dbf when the name has none; DBFOK tests the name as given.
  std::string name = xb::rdd::withDefaultExtension(file_lower(trimmed(a.strAt(0))), ".dbf");
  return xb::lgc(looks_like_dbf(firstBytes(name)));
}

Item fnDbfOk(Args& a) { return xb::lgc(looks_like_dbf(firstBytes(file_lower(trimmed(a.strAt(0)))))); }

Item fnMakeAlias(Args& a) {
  std::string stem = xb::rdd::fileStem(shell::path_slashes(trimmed(a.strAt(0))));
  std::string alias = xb::upperAscii(stem);
  // Any character that is not a letter becomes "_", digits being kept only after the first place:
  // "my-file" gives "MY_FILE", "2x" gives "_X".
  for (size_t i = 0; i < alias.size(); ++i) {
    char c = alias[i];
    bool letter = c >= 'A' && c <= 'Z';
    bool digit = c >= '0' && c <= '9';
    if (!(letter || (i > 0 && digit))) alias[i] = '_';
  }
  // A one-character alias is prefixed with "_", so "a" gives "_A".
  if (alias.size() == 1) alias = "_" + alias;
  AreaTable& t = AreaTable::global();
  if (!t.areaOfAlias(alias)) return xb::str(alias);
  // When the alias is taken, numbers from 1 are appended until one is free, e.g. CUSTOMER1.
  for (int n = 1;; ++n) {
    std::string candidate = alias + std::to_string(n);
    if (!t.areaOfAlias(candidate)) return xb::str(candidate);
  }
}

Item fnDbfNameExt(Args&) { return xb::str(current_table_name()); }

Item fnDbfName(Args&) {
  std::string name = current_table_name();
  // The name without its extension; empty when no table is open.
  return xb::str(name.empty() ? name : xb::rdd::replaceExtension(name, ""));
}

Item fnSSelect(Args& a) {
  AreaTable& t = AreaTable::global();
  // A non-numeric first argument keeps the current area; a second string opens that table there
  // unless the same table is already open.
  t.select(a.isNumeric(0) ? static_cast<int>(a.intAt(0)) : t.current());
  if (a.size() >= 2 && a.isString(1) &&
      !shell::path_same_table(current_table_name(), table_file_name(a.strAt(1)))) {
    UseRequest r;
    r.file = std::string(a.strAt(1));
    lx_use(r);
  }
  return xb::num(t.current());
}

Item fnLxEvalInFile(Args& a) {
  AreaTable& t = AreaTable::global();
  int prev = t.current();
  UseRequest r;
  r.file = std::string(a.strAt(0));
  r.area = 0;
  lx_use(r);
  // The table is closed and the former area selected again whether the block returns or throws.
  auto leave = [&] {
    lx_use_close();
    t.select(prev);
  };
  Item result;
  try {
    // NIL is answered when the second argument is not a block.
    if (xb::BlockObj* b = a[1].asBlock()) result = b->call({});
  } catch (...) {
    leave();
    throw;
  }
  leave();
  return result;
}

Item fnLxDbSaveAs(Args& a) {
  std::optional<bool> replace;
  // replace stays empty unless a logical is given, leaving lx_db_save_as to decide.
  if (a.isLogical(1)) replace = a.logAt(1);
  return xb::lgc(lx_db_save_as(trimmed(a.strAt(0)), replace));
}

Item fnLxAFields(Args& a) {
  int64_t first = a.intAt(1, 1);
  int64_t step = a.intAt(2, 1);
  // A step below 1 raises an argument error and answers an empty array; a first below 1 becomes 1.
  // First 2, step 2 on five fields gives fields 2 and 4.
  if (step < 1) {
    xb::errorRT(xb::EG_ARG, 1, "LXAFIELDS", a.all(), "Argument error: the step must be 1 or more");
    return Item::array();
  }
  if (first < 1) first = 1;
  auto names = [&](xb::rdd::WorkArea& w) {
    std::vector<Item> out;
    for (int64_t i = first; i <= w.fieldCount(); i += step) out.push_back(xb::str(w.fieldName(static_cast<int>(i))));
    return Item::array(std::move(out));
  };
  AreaTable& t = AreaTable::global();
  if (!a.isString(0)) {
    xb::rdd::WorkArea* w = t.currentArea();
    return w ? names(*w) : Item::array();
  }
  std::string found;
  // A name that does not resolve to an existing table answers an empty array.
  if (!shell::path_table_exists(trimmed(a.strAt(0)), &found)) return Item::array();
  // The table is opened in the area select(0) makes current, which is closed and the former area
  // selected again, also on an exception.
  int prev = t.select(0);
  Item result = Item::array();
  try {
    if (open_in_current_area(found, true, true)) result = names(*t.currentArea());
  } catch (...) {
    t.close(t.current());
    t.select(prev);
    throw;
  }
  t.close(t.current());
  t.select(prev);
  return result;
}

Item fnLxHeader(Args&) {
  xb::rdd::WorkArea* w = AreaTable::global().currentArea();
  if (!w) return xb::str("");
  // The header is read straight from the table's descriptor; no open table or a failed read gives
  // "", and a short read keeps only the bytes read.
  int fd = static_cast<int>(w->info(xb::rdd::DBI_FILEHANDLE, Item()).asInt());
  int64_t len = w->info(xb::rdd::DBI_GETHEADERSIZE, Item()).asInt();
  if (fd < 0 || len <= 0) return xb::str("");
  std::string h(static_cast<size_t>(len), '\0');
  ssize_t n = ::pread(fd, h.data(), h.size(), 0);
  h.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return xb::str(std::move(h));
}

Item fnLxFieldSetName(Args& a) { return xb::lgc(lx_field_set_name(a[0], a.strAt(1))); }

}  // namespace

void register_table_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXUSE", fnLxUse, xb::kSideEffect},
      {"LXDBCREATE", fnLxDbCreate, xb::kSideEffect},
      {"TRUEDBF", fnTrueDbf},
      {"DBFOK", fnDbfOk},
      {"LXDB_MAKE_ALIAS", fnMakeAlias},
      {"LXDBFNAMEEXT", fnDbfNameExt},
      {"LXDBFNAME", fnDbfName},
      {"SSELECT", fnSSelect, xb::kSideEffect},
      {"LXEVALINFILE", fnLxEvalInFile, xb::kSideEffect},
      {"LXDBSAVEAS", fnLxDbSaveAs, xb::kSideEffect},
      {"LXAFIELDS", fnLxAFields, xb::kSideEffect},
      {"LXHEADER", fnLxHeader},
      {"LXFIELDSETNAME", fnLxFieldSetName, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
