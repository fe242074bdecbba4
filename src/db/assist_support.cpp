/*
 * Holds small helpers shared by the Assist commands: space trimming, a busy-table marker, work
 * areas opened for one command, compiled conditions, and calls into script functions. CommandArea
 * remembers the selected area when it is built and selects that area again when it is destroyed.
 */
#include "db/assist_support.h"

#include "db/busy.h"
#include "db/condition.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::db::assist {

using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

WorkArea* current_area() { return AreaTable::global().currentArea(); }

// Trims spaces only; tabs stay. A text of only spaces gives "".
std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string upper(std::string_view s) { return xb::upperAscii(s); }

std::string table_path(WorkArea& area) { return area.info(xb::rdd::DBI_FULLPATH, xb::Item()).asString(); }

BusyTable::BusyTable(const std::string& table) { set_busy_table(table); }
BusyTable::~BusyTable() { set_busy_table(""); }

// The area is the lowest free one. If no driver is found, no area is free or the open fails,
// nothing stays installed and ok() is false.
CommandArea::CommandArea(const std::string& path, const std::string& driver, const std::string& alias,
                         bool readOnly, bool exclusive)
    : previous_(AreaTable::global().current()) {
  AreaTable& t = AreaTable::global();
  xb::rdd::Driver* d = xb::rdd::findDriver(driver.empty() ? xb::rdd::defaultDriverName() : driver);
  int n = t.lowestFree();
  if (!d || n <= 0) return;
  std::unique_ptr<WorkArea> area = d->newArea();
  area->setAreaNo(n);
  area->setAlias(alias);
  xb::rdd::OpenInfo info;
  info.path = path;
  info.alias = alias;
  info.shared = !exclusive;
  info.readOnly = readOnly;
  if (!area->open(info)) {
    area->close();
    return;
  }
  t.install(n, std::move(area));
  t.select(n);
  number_ = n;
  area_ = t.at(n);
}

// The earlier area is selected again even when the open failed.
CommandArea::~CommandArea() {
  close();
  AreaTable::global().select(previous_);
}

void CommandArea::select() const {
  if (number_) AreaTable::global().select(number_);
}

void CommandArea::close() {
  if (!area_) return;
  // Cleared first, so a second close, such as the destructor's, does nothing.
  area_ = nullptr;
  AreaTable::global().close(number_);
}

xb::Item compile(const std::string& expression) { return xb::Item::block(xb::macro::compile(expression)); }

xb::Item condition_block(std::string_view condition) {
  if (trim(condition).empty()) return {};
  return compile(any_proc(condition));
}

// A NIL condition, made from an empty text, holds for every record.
bool holds(const xb::Item& condition) { return condition.isNil() || xb::evalBlock(condition).asLogical(); }

xb::Item call(std::string_view name, std::initializer_list<xb::Item> args) {
  return xb::callByName(name, std::span<const xb::Item>(args.begin(), args.size()));
}

std::vector<int> field_range(std::string_view text, bool all) {
  std::vector<int> out;
  xb::Item list = call("FIELDRANGE", {xb::str(std::string(text)), xb::lgc(all)});
  for (const xb::Item& n : list.elements()) out.push_back(static_cast<int>(n.asInt()));
  return out;
}

// VALIDSCOPE fills its second and third arguments by reference. first and last change only when it
// exists and returns true.
bool valid_scope(std::string_view scope, long& first, long& last) {
  const xb::Function* f = xb::Registry::global().find("VALIDSCOPE");
  if (!f) return false;
  xb::Item a = xb::num(0), b = xb::num(0);
  const xb::Item args[] = {xb::str(std::string(scope)), a, b};
  xb::Item* refs[] = {nullptr, &a, &b};
  if (!xb::callFunction(*f, args, refs).asLogical()) return false;
  first = static_cast<long>(a.asInt());
  last = static_cast<long>(b.asInt());
  return true;
}

bool replace_field(int field, const xb::Item& value) {
  return call("LXREPLACE", {xb::num(field), value}).asLogical();
}

void error_box(const std::string& text) { xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error); }

}  // namespace lexmere::db::assist
