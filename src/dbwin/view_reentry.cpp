#include "dbwin/view_reentry.h"

#include <vector>

#include "db/table_use.h"
#include "db/visible_fields.h"
#include "dbwin/db_table.h"
#include "dbwin/script_calls.h"
#include "runtime/rdd/area_table.h"
#include "shell/paths.h"

namespace lexmere::dbwin {

namespace {

using xb::rdd::AreaTable;

struct OwnArea {
  int number;
  std::string file;
};

struct Reentry {
  bool active = false;
  int selected = 0;  // the area selected when the loop began
  bool share_held = false;
  std::vector<OwnArea> areas;
  std::vector<std::unique_ptr<DbTable>> kept;
};

Reentry& reentry() {
  static Reentry r;
  return r;
}

// Selects area n and answers whether it holds the table.
bool selectHolding(int n, const std::string& file) {
  AreaTable::global().select(n);
  return AreaTable::global().currentArea() && shell::path_same_table(db::current_table_name(), file);
}

// The lowest free area, leaving out the one selected when the loop began:
// the code interrupted finds it as it left it, empty or not.
int freeArea() {
  const AreaTable& areas = AreaTable::global();
  int n = 1;
  while (areas.at(n) || n == reentry().selected) ++n;
  return n;
}

void closeArea(int n) {
  AreaTable::global().close(n);
  db::visible_fields_clear(n);
}

}  // namespace

void reentry_begin(bool share_held) {
  Reentry& r = reentry();
  r.active = true;
  r.share_held = share_held;
  r.selected = AreaTable::global().current();
}

bool reentry_end() {
  Reentry& r = reentry();
  for (const OwnArea& a : r.areas)
    if (selectHolding(a.number, a.file)) closeArea(a.number);
  r.areas.clear();
  AreaTable::global().select(r.selected);
  r.active = false;
  return !r.kept.empty();
}

bool reentry_active() { return reentry().active; }

bool reentry_select_table(const std::string& file) {
  Reentry& r = reentry();
  for (auto a = r.areas.begin(); a != r.areas.end();) {
    if (shell::path_same_table(a->file, file)) {
      if (selectHolding(a->number, file)) return true;
      // Closed, or given another table, by what ran meanwhile.
      a = r.areas.erase(a);
    } else {
      ++a;
    }
  }
  if (r.share_held && selectHolding(r.selected, file)) return true;
  int n = freeArea();
  AreaTable::global().select(n);
  db::UseRequest use;
  use.file = shell::utf8_to_ansi(file);
  use.area = n;
  if (run_trapped([&] { return db::lx_use(use) > 0; })) {
    r.areas.push_back({n, file});
    return true;
  }
  for (int used : AreaTable::global().usedAreas())
    if (selectHolding(used, file)) return true;
  AreaTable::global().select(n);
  return false;
}

void reentry_keep(std::unique_ptr<DbTable> table) { reentry().kept.push_back(std::move(table)); }

void reentry_free_kept() {
  std::vector<std::unique_ptr<DbTable>> kept = std::move(reentry().kept);
  reentry().kept.clear();
}

}  // namespace lexmere::dbwin
