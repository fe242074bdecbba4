/*
 * Keeps a registry table, bases.dbf under dbreg_path, with one row per table: its name and Russian
 * and English descriptions. withRegistry opens the registry in a free area, creating it when
 * missing, hands it to a callback, closes it and reselects the former area, also when the callback
 * throws. dbreg_add appends or rewrites a row under a record lock and then backs the table up;
 * dbreg_remove copies every other row to a side folder and switches the files in with the heap.
 * dbreg_backup copies a table and its companions into a minute-stamped folder mirroring its
 * absolute folder under dbreg_path.
 */
#include "db/db_registry.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "db/file_replace.h"
#include "db/lxm_area.h"
#include "db/table_create.h"
#include "db/table_layout.h"
#include "db/table_switch.h"
#include "db/table_use.h"
#include "db/var_heap.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/table_ops.h"
#include "shell/cfg_slots.h"
#include "shell/log.h"
#include "shell/native_block.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

// Field positions as createRegistry lays them out; openRegistry refuses a registry with fewer than
// kEnglish fields.
constexpr int kName = 1;         // TNAME
constexpr int kRussian = 2;      // RDESCR
constexpr int kEnglish = 3;      // EDESCR

// Replaceable through dbreg_set_clock; the backup folder names and the once-a-day check read it.
std::function<std::time_t()>& clock() {
  static std::function<std::time_t()> c = [] { return std::time(nullptr); };
  return c;
}

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// A table name as the registry keeps it: "/" as separator, without a
// trailing ".dbf".
std::string registryName(std::string_view table) {
  std::string n = shell::path_slashes(trimmed(table));
  if (shell::ends_with_nocase(n, ".dbf")) n.resize(n.size() - 4);
  return n;
}

std::string registryTable() { return dbreg_path() + "/bases.dbf"; }

// dbreg_add and dbreg_contains accept only names holding a "/" whose .dbf file looks like a table.
bool acceptable(const std::string& name) {
  return name.find('/') != std::string::npos && file_looks_like_dbf(name + ".dbf");
}

bool createRegistry(const std::string& table) {
  auto row = [](const char* name, int pos, const char* alias) {
    return xb::makeArray({xb::str(name), xb::str("V"), xb::num(6), xb::num(0), xb::num(pos), xb::str(alias)});
  };
  Item rows = xb::makeArray({row("TNAME", 1, "File name"), row("RDESCR", 2, "Russian description"),
                             row("EDESCR", 3, "English description"), row("RLONGDESCR", 4, "Long Russian description"),
                             row("ELONGDESCR", 5, "Long English description")});
  Item args[] = {xb::str(table), rows};
  try {
    xb::ErrorBlockScope none{Item()};
    // Errors are caught here and give false; success needs a positive result from lx_db_create.
    return lx_db_create(args).asInt() > 0;
  } catch (const xb::ErrorThrow&) {
    return false;
  } catch (const xb::Break&) {
    return false;
  }
}

// Opens the registry in the current area; errors while opening are caught.
bool openRegistry(bool shared) {
  std::string table = registryTable();
  if (!xb::rdd::fileExists(xb::rdd::findExisting(table)) && !createRegistry(table)) {
    shell::log_text("WARNING: Cannot create database registry in " + dbreg_path());
    return false;
  }
  bool opened = false;
  try {
    xb::ErrorBlockScope none{Item()};
    opened = open_in_current_area(xb::rdd::findExisting(table), shared, false);
  } catch (const xb::ErrorThrow&) {
  } catch (const xb::Break&) {
  }
  // A registry with fewer than three fields is closed and refused, since rows are written up to
  // the English description.
  if (!opened || AreaTable::global().currentArea()->fieldCount() < kEnglish) {
    AreaTable::global().close(AreaTable::global().current());
    shell::log_text("WARNING: Cannot open database registry in " + dbreg_path());
    return false;
  }
  return AreaTable::global().currentArea()->goTop();
}

// Whether the current record of the registry names the table.
bool names(WorkArea& w, const std::string& name) {
  return shell::equals_nocase(registryName(w.getValue(kName).asString()), name);
}

// The first live record that names the table; 0 when none.
uint32_t locate(WorkArea& w, const std::string& name) {
  // Linear scan in record order skipping deleted rows; a failed goTo ends it with 0.
  for (uint32_t r = 1; r <= w.recCount(); ++r) {
    if (!w.goTo(r)) return 0;
    if (!w.deleted() && names(w, name)) return r;
  }
  return 0;
}

// Runs fn with the registry open in a free area and selects the former
// area again; the registry is closed afterwards.
template <class Fn>
bool withRegistry(bool shared, Fn fn) {
  AreaTable& t = AreaTable::global();
  // prev keeps the former area number so both exit paths below can select it again.
  int prev = t.select(0);
  bool result = false;
  try {
    if (openRegistry(shared)) result = fn(*t.currentArea());
  } catch (...) {
    t.close(t.current());
    t.select(prev);
    throw;
  }
  t.close(t.current());
  t.select(prev);
  return result;
}

std::string stamp(const char* format) {
  std::time_t now = clock()();
  std::tm tm{};
  localtime_r(&now, &tm);
  // "%Y%m%d-%H%M" fills 13 characters plus the terminator, well inside 32.
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

bool isDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether a backup folder of today under `root` holds the file `base`.
bool backedUpToday(const std::string& root, const std::string& base) {
  // Folders made by dbreg_backup start with backup-, the date and a dash, so a folder from any
  // minute of today matches; root must end with "/".
  std::string prefix = "backup-" + stamp("%Y%m%d") + "-";
  DIR* d = ::opendir(root.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n.rfind(prefix, 0) != 0 || !isDir(root + n)) continue;
    if (xb::rdd::fileExists(xb::rdd::findExisting(root + n + "/" + base))) found = true;
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string dbreg_path() {
  std::string dir;
  if (auto s = shell::cfg_get_string(shell::CFG_DBREG_PATH)) dir = shell::path_slashes(*s);
  if (dir.empty()) dir = shell::program_dir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool dbreg_open() { return openRegistry(true); }

void dbreg_close() {
  AreaTable& t = AreaTable::global();
  // Closes whatever area is current, so the registry opened by dbreg_open must still be selected.
  t.close(t.current());
}

bool dbreg_add(std::string_view table, std::string_view english, std::string_view russian, bool force) {
  std::string name = registryName(table);
  if (!acceptable(name)) return false;
  bool written = withRegistry(true, [&](WorkArea& w) {
    uint32_t rec = locate(w, name);
    // An existing row is rewritten only with force; otherwise nothing is written and no backup
    // follows.
    if (rec && !force) return false;
    if (rec) {
      bool granted = false;
      if (!w.goTo(rec) || !w.lock(xb::rdd::LockKind::Record, rec, granted) || !granted) return false;
    } else {
      if (!w.append(true) || !w.putValue(kName, xb::str(name))) return false;
    }
    std::string e(english);
    // Without an English description the table's base name is stored.
    if (e.empty()) e = shell::path_basename(name);
    bool ok = w.putValue(kEnglish, xb::str(e)) && w.putValue(kRussian, xb::str(std::string(russian))) && w.flush();
    w.unlock(0);
    return ok;
  });
  if (written) dbreg_backup(name, false);
  return written;
}

bool dbreg_remove(std::string_view table) {
  std::string name = registryName(table);
  // Opened exclusively, since the registry's own files are replaced below.
  return withRegistry(false, [&](WorkArea& w) {
    // The path and heap name are read while the area is open; both are needed after it is closed.
    std::string path = w.info(xb::rdd::DBI_FULLPATH, Item()).asString();
    std::string heap = w.info(DBI_LXM_VARNAME, Item()).asString();
    if (!locate(w, name)) return false;
    SideFolder side(path);
    if (!side.ok()) return false;
    xb::rdd::TransferSpec spec;
    spec.path = side.file("bases.dbf");
    spec.driver = w.driver().name();
    // The copy keeps exactly the rows that do not name the table.
    spec.scope.forBlock = shell::make_native_block([&w, &name](std::span<const Item>) {
      return xb::lgc(!names(w, name));
    });
    if (!xb::rdd::copyTo(w, spec)) return false;
    AreaTable::global().close(AreaTable::global().current());
    int osError = 0;
    std::vector<FileSwap> swaps = {{VarHeap::pathFor(spec.path), heap, side.file("old.var")},
                                   {spec.path, path, side.file("old.dbf")}};
    // Switched in with its heap (table_switch.h): a kill leaves both old or
    // both new.
    if (!switch_table_files(path, swaps, &osError)) {
      shell::log_text("WARNING: Cannot rewrite database registry in " + dbreg_path());
      return false;
    }
    return true;
  });
}

bool dbreg_contains(std::string_view table) {
  std::string name = registryName(table);
  if (!acceptable(name)) return false;
  return withRegistry(true, [&](WorkArea& w) { return locate(w, name) != 0; });
}

bool dbreg_backup(std::string_view table, bool onceADay) {
  std::string file = shell::path_slashes(trimmed(table));
  if (!shell::ends_with_nocase(file, ".dbf")) file += ".dbf";
  file = shell::path_get_full(file);
  std::string found = xb::rdd::findExisting(file);
  if (!xb::rdd::fileExists(found)) return false;
  std::string folder = shell::path_dirname(file);  // absolute, with its final "/"
  // Example: /data/sales.dbf has folder /data/, so root is dbreg_path() + "/data/" and the copies
  // land in root plus backup- and the minute stamp.
  std::string root = dbreg_path() + "/" + folder.substr(1);
  // With onceADay, a backup folder of today that already holds the file suppresses this one.
  if (onceADay && backedUpToday(root, shell::path_basename(found))) return false;
  std::string target = root + "backup-" + stamp("%Y%m%d-%H%M");
  if (!shell::make_dirs(target)) {
    shell::log_text("WARNING: Cannot create backup folder " + target);
    return false;
  }
  std::vector<std::string> files = {found};
  // The table file goes first, then whichever of these five companions exist; the first failed
  // copy stops the backup with false.
  for (const char* ext : {".dbt", ".fpt", ".inf", ".prt", ".var"}) {
    std::string companion = xb::rdd::findExisting(xb::rdd::replaceExtension(found, ext));
    if (xb::rdd::fileExists(companion)) files.push_back(companion);
  }
  for (const std::string& f : files) {
    int osError = 0;
    if (!copy_file(f, target + "/" + shell::path_basename(f), &osError)) {
      shell::log_text("WARNING: Cannot back up " + f + " to " + target);
      return false;
    }
  }
  return true;
}

std::vector<std::string> dbreg_inventory() {
  std::vector<std::string> out;
  // The callback's result is ignored, so a registry that cannot be opened yields an empty list.
  withRegistry(true, [&](WorkArea& w) {
    for (uint32_t r = 1; r <= w.recCount(); ++r) {
      // Deleted rows and blank names are skipped, and a name is listed, given the .dbf default
      // extension, only when its table file exists.
      if (!w.goTo(r) || w.deleted()) continue;
      std::string name = trimmed(w.getValue(kName).asString());
      if (name.empty()) continue;
      std::string file = xb::rdd::withDefaultExtension(shell::path_slashes(name), ".dbf");
      if (xb::rdd::fileExists(xb::rdd::findExisting(file))) out.push_back(file);
    }
    return true;
  });
  return out;
}

void dbreg_set_clock(std::function<std::time_t()> c) { clock() = std::move(c); }

namespace {

Item fnPath(xb::Args&) { return xb::str(dbreg_path()); }
Item fnOpen(xb::Args&) { return xb::lgc(dbreg_open()); }
Item fnClose(xb::Args&) {
  dbreg_close();
  return Item();
}
// Arguments are the table, the English and the Russian descriptions, then force.
Item fnAdd(xb::Args& a) { return xb::lgc(dbreg_add(a.strAt(0), a.strAt(1), a.strAt(2), a.logAt(3))); }
Item fnRemove(xb::Args& a) { return xb::lgc(dbreg_remove(a.strAt(0))); }
Item fnContains(xb::Args& a) { return xb::lgc(dbreg_contains(a.strAt(0))); }
Item fnBackup(xb::Args& a) { return xb::lgc(dbreg_backup(a.strAt(0), a.logAt(1))); }
Item fnInventory(xb::Args&) {
  std::vector<Item> out;
  for (std::string& f : dbreg_inventory()) out.push_back(xb::str(std::move(f)));
  return Item::array(std::move(out));
}

}  // namespace

void register_db_registry_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"DBREG_PATH", fnPath},
      {"DBREG_OPEN", fnOpen, xb::kSideEffect},
      {"DBREG_CLOSE", fnClose, xb::kSideEffect},
      {"DBREG_ADD", fnAdd, xb::kSideEffect},
      {"DBREG_REMOVE", fnRemove, xb::kSideEffect},
      {"DBREG_CONTAINS", fnContains, xb::kSideEffect},
      {"DBREG_BACKUP", fnBackup, xb::kSideEffect},
      {"DBREG_INVENTORY", fnInventory, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
