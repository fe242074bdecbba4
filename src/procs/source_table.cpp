#include "procs/source_table.h"

#include <algorithm>
#include <cctype>

#include "procs/trapped.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rdd/workarea.h"
#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

using xb::rdd::AreaTable;

// The driver that reads V fields, once the database layer has registered it.
constexpr std::string_view kOwnDriver = "LXMRDD";

std::string driver_for_sources() {
  if (xb::rdd::findDriver(kOwnDriver)) return std::string(kOwnDriver);
  return {};  // the default driver
}

}  // namespace

bool is_text_type(char type) {
  return type == 'C' || type == 'M' || type == 'V' || type == 0x1A || type == 0x1C;
}

bool is_long_text_type(char type) { return type == 'M' || type == 'V' || type == 0x1C; }

xb::Item field_value(xb::rdd::WorkArea& area, int pos) {
  xb::Item v = area.getValue(pos);
  // The run time gives the Unicode field types as UTF-8; the exports work on
  // the internal marked-up text.
  const char type = area.fields()[static_cast<size_t>(pos - 1)].type;
  if ((type == 0x1A || type == 0x1C) && v.isString()) return xb::str(text::utf8_to_lxm_new(v.str()));
  return v;
}

std::optional<std::string> find_source_file(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string path = xb::rdd::findExisting(xb::rdd::normalisePath(name));
  if (xb::rdd::fileExists(path)) return path;
  path = xb::rdd::findExisting(xb::rdd::withDefaultExtension(xb::rdd::normalisePath(name), ".dbf"));
  if (xb::rdd::fileExists(path)) return path;
  return std::nullopt;
}

std::optional<SourceTable> SourceTable::open(const std::string& path, const std::string& alias, std::string* error) {
  AreaTable& t = AreaTable::global();
  const int previous = t.current();
  // Alone with the table, the driver reads its records ahead in blocks; a
  // table open elsewhere (in a view of this program or in another process)
  // is read through a shared open, record by record.
  std::string refused;
  bool opened = trapped(
      [&] { return xb::rdd::useArea(true, driver_for_sources(), path, alias, false, true); }, &refused);
  if (!opened || !t.currentArea()) {
    t.select(previous);
    xb::rdd::AreaTable::global().netErr = false;
    opened = trapped([&] { return xb::rdd::useArea(true, driver_for_sources(), path, alias, true, true); }, error);
  }
  if (!opened || !t.currentArea()) {
    if (error->empty()) *error = "Cannot open " + path;
    // A failed open may leave the new area selected.
    t.select(previous);
    return std::nullopt;
  }
  SourceTable table(t.current(), previous);
  t.select(previous);
  return table;
}

std::optional<SourceTable> SourceTable::open_to_write(const std::string& path, const std::string& alias, bool shared,
                                                      std::string* error) {
  AreaTable& t = AreaTable::global();
  const int previous = t.current();
  const bool opened =
      trapped([&] { return xb::rdd::useArea(true, driver_for_sources(), path, alias, shared, false); }, error);
  if (!opened || !t.currentArea()) {
    if (error->empty()) *error = "Cannot open " + path + (shared ? "" : " exclusively");
    t.select(previous);
    xb::rdd::AreaTable::global().netErr = false;
    return std::nullopt;
  }
  SourceTable table(t.current(), previous);
  t.select(previous);
  return table;
}

SourceTable::SourceTable(int area, int previous) : area_(area), previous_(previous) {
  for (const xb::rdd::FieldDesc& f : work_area().fields())
    fields_.push_back({f.name, f.type, static_cast<int>(f.len), static_cast<int>(f.dec)});
}

SourceTable::SourceTable(SourceTable&& other) noexcept
    : area_(other.area_), previous_(other.previous_), fields_(std::move(other.fields_)) {
  other.area_ = 0;
}

SourceTable::~SourceTable() {
  if (!area_) return;
  AreaTable& t = AreaTable::global();
  std::string ignored;
  // A read table loses nothing when closing fails; a changed one has had
  // its values written through the driver record by record.
  trapped([&] { return t.close(area_); }, &ignored);
  t.select(previous_);
}

int SourceTable::field_position(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name.size() == name.size() &&
        std::equal(name.begin(), name.end(), fields_[i].name.begin(),
                   [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
      return static_cast<int>(i + 1);
  return 0;
}

xb::rdd::WorkArea& SourceTable::work_area() { return *AreaTable::global().at(area_); }

void SourceTable::select() { AreaTable::global().select(area_); }

uint32_t SourceTable::record_count() { return work_area().recCount(); }

bool SourceTable::go_to(uint32_t recno) { return work_area().goTo(recno) && !work_area().eof(); }

bool SourceTable::go_top() { return work_area().goTop() && !work_area().eof(); }

bool SourceTable::skip() { return work_area().skip(1) && !work_area().eof(); }

uint32_t SourceTable::recno() { return work_area().recNo(); }

bool SourceTable::deleted() { return work_area().deleted(); }

xb::Item SourceTable::value(int pos) { return field_value(work_area(), pos); }

}  // namespace lexmere::procs
