/*
 * Wraps one table opened in a work area of its own. The run time has a single current area shared
 * with scripts, so each method selects this reader's area before acting and leaves it selected;
 * only the destructor returns to the area current at open. Calls go through call, which suspends
 * stored evaluation, and an empty ErrorBlockScope keeps errors of the open, the close and the
 * reading away from the error block. A moved-from reader holds area 0 and closes nothing.
 */
#include "text/area_reader.h"

#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/core/stored_evaluation.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

// The reader's own work on its table, with its own arguments: not refused
// inside a stored expression that asks for it.
xb::Item call(std::string_view name, std::vector<xb::Item> args = {}) {
  // The suspension lasts only for this one call.
  xb::StoredEvaluation::Suspend programsOwn;
  return xb::callByName(name, args);
}

bool registered(std::string_view name) { return xb::Registry::global().find(name) != nullptr; }

int selected_area() { return static_cast<int>(call("SELECT").asInt()); }

}  // namespace

std::optional<AreaReader> AreaReader::open(const std::string& path, const std::string& alias, std::string* error) {
  if (!registered("DBUSEAREA")) {
    *error = "no table driver";
    return std::nullopt;
  }
  // Remembered so that a failed open and the destructor can return to it.
  const int previous = selected_area();
  try {
    xb::ErrorBlockScope no_handler{xb::Item()};
    // In order: a new area, the default driver, the path, the alias, shared, read-only.
    call("DBUSEAREA", {xb::lgc(true), xb::Item(), xb::str(path), xb::str(alias), xb::lgc(true), xb::lgc(true)});
    // SELECT right after the open names the new area, which the reader then owns.
    if (call("USED").asLogical()) return AreaReader(selected_area(), previous);
    *error = "cannot open the table";
  } catch (const xb::ErrorThrow& e) {
    *error = e.what();
  } catch (const xb::Break&) {
    *error = "cannot open the table";
  }
  call("DBSELECTAREA", {xb::num(previous)});
  return std::nullopt;
}

AreaReader::AreaReader(AreaReader&& other) noexcept : area_(other.area_), previous_(other.previous_) {
  // Zeroing the source keeps the area from being closed twice.
  other.area_ = 0;
}

AreaReader::~AreaReader() {
  if (!area_) return;
  try {
    xb::ErrorBlockScope no_handler{xb::Item()};
    call("DBSELECTAREA", {xb::num(area_)});
    call("DBCLOSEAREA");
    call("DBSELECTAREA", {xb::num(previous_)});
  } catch (...) {
    // Closing a table opened read-only loses nothing; the area stays as it is.
  }
}

int AreaReader::field_pos(const std::string& name) const {
  call("DBSELECTAREA", {xb::num(area_)});
  return static_cast<int>(call("FIELDPOS", {xb::str(name)}).asInt());
}

std::string AreaReader::field_type(int pos) const {
  call("DBSELECTAREA", {xb::num(area_)});
  return call("FIELDTYPE", {xb::num(pos)}).asString();
}

// An error ends the reading: rows read so far stay in the answer, the last perhaps short, and a
// raised error is logged as a warning.
std::vector<std::vector<std::string>> AreaReader::records(const std::vector<int>& fields) const {
  std::vector<std::vector<std::string>> out;
  try {
    xb::ErrorBlockScope no_handler{xb::Item()};
    call("DBSELECTAREA", {xb::num(area_)});
    call("DBGOTOP");
    while (!call("EOF").asLogical()) {
      std::vector<std::string>& row = out.emplace_back();
      for (int f : fields) row.push_back(f > 0 ? call("FIELDGET", {xb::num(f)}).asString() : std::string());
      call("DBSKIP", {xb::num(1)});
    }
  } catch (const xb::ErrorThrow& e) {
    log_message("WARNING: " + std::string(e.what()));
  } catch (const xb::Break&) {
  }
  return out;
}

std::string alias_for(const std::string& path, const std::string& fallback) {
  if (registered("LXDB_MAKE_ALIAS")) {
    const xb::Item alias = call("LXDB_MAKE_ALIAS", {xb::str(path)});
    // An empty or non-string alias falls back too.
    if (alias.isString() && !alias.asString().empty()) return alias.asString();
  }
  return fallback;
}

void log_message(const std::string& message) {
  if (registered("LXM_LOG")) call("LXM_LOG", {xb::str(message)});
  else text_log(message);
}

}  // namespace lexmere::text
