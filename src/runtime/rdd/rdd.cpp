/*
 * Registers the table drivers, the evaluator's field access and the table functions once per
 * process, then queues closeAllAtExit so every area still open is closed when the program ends.
 */
#include "runtime/rdd/rdd.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/core/error.h"
#include "runtime/core/fields.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/ntx_area.h"
#include "runtime/rdd/rdd_functions.h"
#include "runtime/rdd/text_area.h"

namespace xb {

namespace {

// Runs from atexit, where an exception must not escape: an ErrorThrow is printed to stderr,
// anything else is dropped.
void closeAllAtExit() {
  try {
    rdd::AreaTable::global().closeAll();
  } catch (const ErrorThrow& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
  }
}

}  // namespace

void registerRdd() {
  using namespace rdd;
  // A second call returns at once, so no driver is registered twice and the exit handler is queued
  // only once.
  static bool done = false;
  if (done) return;
  done = true;
  registerDriver(std::make_unique<Driver>("DBF", "", [](Driver& d) { return std::make_unique<DbfArea>(d); }));
  // DBFFPT makes the same DbfArea as DBF; only the memoType set afterwards tells them apart.
  auto fpt = std::make_unique<Driver>("DBFFPT", "DBF", [](Driver& d) { return std::make_unique<DbfArea>(d); });
  registerDriver(std::move(fpt));
  findDriver("DBFFPT")->memoType = DB_MEMO_FPT;
  registerDriver(std::make_unique<Driver>("DBFNTX", "DBF", [](Driver& d) { return std::make_unique<NtxArea>(d); }));
  findDriver("DBFNTX")->orderExt = ".ntx";
  for (const char* name : {"DELIM", "SDF"}) {
    // DELIM and SDF share one area type; the first letter picks Delimited or Fixed.
    bool delim = name[0] == 'D';
    registerDriver(std::make_unique<Driver>(name, "", [delim](Driver& d) {
      return std::make_unique<TextArea>(d, delim ? TextArea::Kind::Delimited : TextArea::Kind::Fixed);
    }));
    Driver* d = findDriver(name);
    d->tableExt = ".txt";
    d->isDbf = false;
  }
  setDefaultDriver("DBFNTX");
  setFieldResolver(&areaFieldResolver());
  registerAreaFunctions();
  registerRecordFunctions();
  registerOrderFunctions();
  registerTransferFunctions();
  // Building the global table before std::atexit means the handler runs before that static is
  // destroyed, so closeAllAtExit still finds it.
  AreaTable::global();
  std::atexit(closeAllAtExit);
}

}  // namespace xb
