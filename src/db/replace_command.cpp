#include "db/replace_command.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "db/assist_support.h"
#include "db/condition.h"
#include "db/locked_replace.h"
#include "db/operation_errors.h"
#include "db/progress_blocks.h"
#include "db/replaced_field.h"
#include "db/table_use.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// Whether the condition names the field being replaced.
bool testedPerField(const std::string& condition) {
  std::string u = assist::upper(condition);
  return u.find("ANY()") != std::string::npos || u.find("GETFIELD(") != std::string::npos ||
         u.find("FIELDNO(") != std::string::npos;
}

// The fields about to be replaced, by name, for the box shown first.
std::string listText(WorkArea& w, const std::vector<int>& fields) {
  std::string text;
  for (int f : fields) text += (text.empty() ? "" : ", ") + w.fieldName(f);
  return text;
}

// How the table was open in its own area, to open it so again.
struct FormerState {
  int area = 0;
  std::string path;
  std::vector<std::string> indexes;  // every index file open, in order
  int64_t focus = 0;                 // the controlling order; 0 natural order
  uint32_t record = 0;
  bool exclusive = false;
};

FormerState noteState(WorkArea& w) {
  FormerState s;
  s.area = xb::rdd::AreaTable::global().current();
  s.path = assist::table_path(w);
  s.record = w.recNo();
  s.exclusive = !w.info(xb::rdd::DBI_SHARED, Item()).asLogical();
  int64_t orders = w.orderInfo(xb::rdd::DBOI_ORDERCOUNT, {}, Item()).asInt();
  for (int64_t n = 1; n <= orders; ++n)
    s.indexes.push_back(w.orderInfo(xb::rdd::DBOI_FULLPATH, {Item::integer(n), ""}, Item()).asString());
  s.focus = w.orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt();
  return s;
}

// Opens the index files into an area, every one kept up to date by its
// writes, and gives the focus back to the order that had it.
void openIndexes(WorkArea& w, const FormerState& s) {
  for (const std::string& index : s.indexes) w.orderListAdd(index, "");
  w.orderListFocus({Item::integer(s.focus), ""});
}

// The records of a shared table locked together: one lock call for the
// run instead of a lock and an unlock for each record replaced. Every
// record of a run is held for as long as the run takes, so another
// process's lock on one of them is refused for that while, as it would
// be for a record held alone.
constexpr uint32_t kRunRecords = 64;

// Writes the fields' new values into the current record, whose lock is
// held.
void putValues(WorkArea& w, const std::vector<int>& fields, const Item& value, ReplacedFieldScope& field) {
  std::vector<Item> values;
  for (int f : fields) {
    field.set(f);
    values.push_back(xb::evalBlock(value));
  }
  for (size_t i = 0; i < fields.size(); ++i)
    if (!lx_put_logged(w, xb::num(fields[i]), fields[i], values[i], Item())) return;
}

// Writes the fields' new values under the record's lock. On a shared
// table the condition and the values are evaluated again on the record as
// read under the lock: a change another process made since the first look
// is neither missed nor overwritten.
void replaceUnderLock(WorkArea& w, const std::vector<int>& fields, const Item& cond, const Item& value, bool shared,
                      ReplacedFieldScope& field) {
  HeldRecord record(w);
  if (!record.held() || (shared && !assist::holds(cond))) return;
  putValues(w, fields, value, field);
}

// What REPLACE does to one record: the fields for which the condition
// holds get new values. A record of a run held (`held`) was read under its
// lock, so the condition is tested once; any other is tested first without
// a lock, so that only the records it holds for are locked.
void replaceInRecord(WorkArea& w, const std::vector<int>& fields, bool perField, const Item& cond, const Item& value,
                     bool shared, bool held, ReplacedFieldScope& field) {
  auto replace = [&](const std::vector<int>& which) {
    if (held)
      putValues(w, which, value, field);
    else
      replaceUnderLock(w, which, cond, value, shared, field);
  };
  if (perField) {
    for (int f : fields) {
      field.set(f);
      if (assist::holds(cond)) replace({f});
    }
  } else if (assist::holds(cond)) {
    replace(fields);
  }
}

void reopen(const FormerState& s) {
  xb::rdd::AreaTable::global().select(s.area);
  UseRequest r;
  r.file = s.path;
  r.area = s.area;
  r.exclusive = s.exclusive;
  lx_use(r);
  if (WorkArea* w = assist::current_area()) {
    openIndexes(*w, s);
    w->goTo(s.record);
  }
}

xb::Item fnReplace(xb::Args& a) {
  ReplaceRequest r;
  r.fields = std::string(a.strAt(0));
  r.scope = std::string(a.strAt(1));
  r.condition = std::string(a.strAt(2));
  r.suppressErrors = a.logAt(3);
  r.value = std::string(a.strAt(4));
  r.start = a[5];
  r.step = a[6];
  return xb::lgc(replace_values(r));
}

}  // namespace

bool replace_values(const ReplaceRequest& request) {
  WorkArea* w = assist::current_area();
  if (!w) return false;
  std::string condition = assist::trim(request.condition).empty() ? ".T." : request.condition;
  bool perField = testedPerField(condition);
  FormerState former = noteState(*w);
  Item cond = assist::compile(process_condition(condition, false));
  Item value = assist::compile(process_condition(request.value, false));
  std::vector<int> fields = assist::field_range(request.fields, false);
  if (fields.empty()) {
    assist::error_box("No field of the table to replace in \"" + request.fields + "\".");
    return false;
  }
  xb::host().messageBox(listText(*w, fields), "Replace field contents", xb::Buttons::Ok, xb::Icon::Information);
  long first = former.record, last = former.record;
  if (!assist::trim(request.scope).empty() && !assist::valid_scope(request.scope, first, last)) return false;
  ProgressBlocks progress(request.start, request.step);
  progress.start(last - first);

  assist::BusyTable busy(former.path);
  lx_use_close();
  std::exception_ptr unhandled;
  {
    // Every index of the table's area is kept up to date in the working
    // area as well.
    assist::CommandArea work(former.path);
    if (work.ok()) openIndexes(work.area(), former);
    SuppressErrors suppress(request.suppressErrors || errors_suppressed());
    ReplacedFieldScope field(0);
    take_error_flag();
    const bool shared = work.ok() && work.area().info(xb::rdd::DBI_SHARED, Item()).asLogical();
    bool stop = false;
    for (long rec = first; work.ok() && rec <= last && !stop;) {
      // A shared table's records are locked a run at a time; where another
      // process holds one of them, each record of the run is locked alone.
      const long runLast = shared ? std::min<long>(last, rec + kRunRecords - 1) : rec;
      bool held = false;
      if (runLast > rec && !work.area().lockRun(static_cast<uint32_t>(rec), static_cast<uint32_t>(runLast), held))
        break;
      for (; rec <= runLast && !stop; ++rec) {
        if (!progress.step(rec)) {
          stop = true;
          break;
        }
        work.area().goTo(static_cast<uint32_t>(rec));
        bool failed = false;
        try {
          replaceInRecord(work.area(), fields, perField, cond, value, shared, held, field);
        } catch (const xb::Break&) {
          failed = true;
        } catch (const xb::ErrorThrow&) {
          failed = true;
          if (!request.suppressErrors) unhandled = std::current_exception();
        }
        stop = (take_error_flag() || failed) && !request.suppressErrors;
      }
      if (held) work.area().unlock(0);
    }
  }
  reopen(former);
  if (unhandled) std::rethrow_exception(unhandled);
  return true;
}

void register_replace_command() {
  static const xb::FuncDef defs[] = {{"REPLACE", fnReplace, xb::kSideEffect}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
