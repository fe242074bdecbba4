// Script functions of the copying commands: COPY TO (__DBCOPY), APPEND
// FROM (__DBAPP), SORT TO (__DBSORT), TOTAL ON (__DBTOTAL), UPDATE ON
// (__DBUPDATE).
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/rdd_functions.h"
#include "runtime/rdd/table_ops.h"

namespace xb::rdd {

namespace {

// (file, fields, for, while, next, record, rest, driver, connection,
// code page, delimiter) starting at argument `first` for the file.
TransferSpec specArgs(Args& a, size_t file, size_t fields, size_t scope, size_t driver, size_t delimiter) {
  TransferSpec s;
  s.path = std::string(a.strAt(file));
  for (const Item& f : a[fields].elements())
    if (f.isString()) s.fields.push_back(f.asString());
  if (a[scope].isBlock()) s.scope.forBlock = a[scope];
  if (a[scope + 1].isBlock()) s.scope.whileBlock = a[scope + 1];
  s.scope.next = static_cast<long>(a.intAt(scope + 2));
  s.scope.record = static_cast<long>(a.intAt(scope + 3));
  s.scope.rest = a.logAt(scope + 4);
  s.driver = std::string(a.strAt(driver));
  if (delimiter < a.size()) {
    if (a[delimiter].isString()) s.delimiter = std::string(a.strAt(delimiter));
    // DELIMITED WITH BLANK may come as .T. from the command's translation.
    if (a[delimiter].isLogical() && a[delimiter].asLogical()) s.delimiter = "BLANK";
  }
  return s;
}

Item fDbCopy(Args& a) {
  WorkArea* w = currentOrError("__DBCOPY");
  if (!w) return Item::logical(false);
  return Item::logical(copyTo(*w, specArgs(a, 0, 1, 2, 7, 10)));
}

Item fDbApp(Args& a) {
  WorkArea* w = currentOrError("__DBAPP");
  if (!w) return Item::logical(false);
  return Item::logical(appendFrom(*w, specArgs(a, 0, 1, 2, 7, 10)));
}

Item fDbSort(Args& a) {
  WorkArea* w = currentOrError("__DBSORT");
  if (!w) return Item::logical(false);
  return Item::logical(sortTo(*w, specArgs(a, 0, 1, 2, 7, 99)));
}

// __DBTOTAL(file, key block, fields, for, while, next, record, rest, driver)
Item fDbTotal(Args& a) {
  WorkArea* w = currentOrError("__DBTOTAL");
  if (!w) return Item::logical(false);
  if (!a[1].isBlock()) {
    errorRT(EG_ARG, 2019, "__DBTOTAL", a.all());
    return Item::logical(false);
  }
  return Item::logical(totalTo(*w, specArgs(a, 0, 2, 3, 8, 99), a[1]));
}

// __DBUPDATE(alias, key block, random, assign block)
Item fDbUpdate(Args& a) {
  WorkArea* w = currentOrError("__DBUPDATE");
  if (!w) return Item::logical(false);
  if (!a[1].isBlock() || !a[3].isBlock()) {
    errorRT(EG_ARG, 2019, "__DBUPDATE", a.all());
    return Item::logical(false);
  }
  return Item::logical(updateFrom(*w, a.strAt(0), a[1], a.logAt(2), a[3]));
}

const FuncDef kFunctions[] = {
    {"__DBCOPY", fDbCopy, kSideEffect},
    {"__DBAPP", fDbApp, kSideEffect},
    {"__DBSORT", fDbSort, kSideEffect},
    {"__DBTOTAL", fDbTotal, kSideEffect},
    {"__DBUPDATE", fDbUpdate, kSideEffect},
};

}  // namespace

void registerTransferFunctions() { Registry::global().add(kFunctions); }

}  // namespace xb::rdd
