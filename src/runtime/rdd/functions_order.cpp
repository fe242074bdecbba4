// Script functions of index orders and seeking.
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/rdd_functions.h"
#include "runtime/rdd/table_ops.h"

namespace xb::rdd {

namespace {

// Returns nullptr with no table in use and, unlike currentOrError, raises nothing.
WorkArea* cur() { return AreaTable::global().currentArea(); }

// The order is passed through as an Item, so either a name or a number reaches the work area
// unchanged; the bag is copied as a string.
OrderRef orderArg(Args& a, size_t orderAt, size_t bagAt) {
  OrderRef r;
  r.order = a[orderAt];
  r.bag = std::string(a.strAt(bagAt));
  return r;
}

Item infoOr(WorkArea* w, int code, const OrderRef& ref, Item none) {
  if (!w) return none;
  Item v = w->orderInfo(code, ref, Item());
  // A NIL answer is treated like a missing table and becomes the caller's none value, such as ""
  // for names or 0 for counts.
  return v.isNil() ? none : v;
}

// An order's information, which needs a table in use: without one the
// error "Workarea not in use" is raised (its default is NIL).
Item orderInfoOf(const char* operation, int code, const OrderRef& ref, Item none) {
  WorkArea* w = currentOrError(operation);
  // Without a table, currentOrError has already raised its error and NIL comes back, not none.
  return w ? infoOr(w, code, ref, std::move(none)) : Item();
}

Item fOrdCondSet(Args& a) {
  WorkArea* w = currentOrError("ORDCONDSET");
  // ORDCONDSET reports .F. when no table is in use.
  if (!w) return Item::logical(false);
  OrderCondInfo c;
  c.forText = std::string(a.strAt(0));
  if (a[1].isBlock()) c.forBlock = a[1];
  // all defaults to .T. when its argument is not given.
  c.all = a.logAt(2, true);
  if (a[3].isBlock()) c.whileBlock = a[3];
  if (a[4].isBlock()) c.evalBlock = a[4];
  c.every = static_cast<long>(a.intAt(5));
  long start = static_cast<long>(a.intAt(6));
  c.next = static_cast<long>(a.intAt(7));
  c.record = static_cast<long>(a.intAt(8));
  c.rest = a.logAt(9);
  c.descend = a.logAt(10);
  c.additive = a.logAt(11);
  // A start record positions the table there first and forces rest on, so the condition begins at
  // that record.
  if (start > 0) {
    w->goTo(static_cast<uint32_t>(start));
    c.rest = true;
  }
  return Item::logical(w->orderCondition(c));
}

Item fOrdCreate(Args& a) {
  WorkArea* w = currentOrError("ORDCREATE");
  if (!w) return Item();
  OrderCreateInfo oc;
  oc.bag = std::string(a.strAt(0));
  oc.tag = std::string(a.strAt(1));
  oc.keyText = std::string(a.strAt(2));
  if (a[3].isBlock()) oc.keyBlock = a[3];
  // Without a logical fifth argument, unique falls back to SET UNIQUE.
  oc.unique = a.logAt(4, sets().unique);
  // Either a key text or a key block is required; without one, error 1006 is raised and no order
  // is created.
  if (oc.keyText.empty() && !oc.keyBlock.isBlock()) {
    errorRTDetailed(EG_ARG, 1006, "ORDCREATE", a.all(), "an index needs a key expression");
    return Item();
  }
  w->orderCreate(oc);
  return Item();
}

Item fOrdListAdd(Args& a) {
  WorkArea* w = currentOrError("ORDLISTADD");
  // A bag name that is not a string is ignored without an error.
  if (w && a.isString(0)) w->orderListAdd(std::string(a.strAt(0)), std::string(a.strAt(1)));
  return Item();
}

Item fOrdListClear(Args&) {
  if (WorkArea* w = currentOrError("ORDLISTCLEAR")) w->orderListClear();
  return Item();
}

Item fOrdListRebuild(Args&) {
  if (WorkArea* w = currentOrError("ORDLISTREBUILD")) w->orderListRebuild();
  return Item();
}

Item fOrdSetFocus(Args& a) {
  WorkArea* w = currentOrError("ORDSETFOCUS");
  if (!w) return Item();
  // The name of the current order is read before any change, with "" when there is none, so the
  // caller gets the previous focus.
  Item old = infoOr(w, DBOI_NAME, OrderRef{}, Item::string(""));
  // NIL as the first argument only queries, leaving the focus as it is.
  if (!a.isNil(0)) w->orderListFocus(orderArg(a, 0, 1));
  return old;
}

Item fOrdName(Args& a) { return orderInfoOf("ORDNAME", DBOI_NAME, orderArg(a, 0, 1), Item::string("")); }
Item fOrdKey(Args& a) { return orderInfoOf("ORDKEY", DBOI_EXPRESSION, orderArg(a, 0, 1), Item::string("")); }
Item fIndexKey(Args& a) {
  OrderRef r;
  // A non-numeric argument becomes order 0. With no table this returns "" silently, unlike ORDKEY,
  // which raises an error.
  r.order = a.isNumeric(0) ? a[0] : Item::integer(0);
  return infoOr(cur(), DBOI_EXPRESSION, r, Item::string(""));
}
// With no table this returns 0 and raises nothing.
Item fIndexOrd(Args&) { return infoOr(cur(), DBOI_NUMBER, OrderRef{}, Item::integer(0)); }
Item fOrdKeyNo(Args& a) { return orderInfoOf("ORDKEYNO", DBOI_POSITION, orderArg(a, 0, 1), Item::integer(0)); }
Item fOrdKeyCount(Args& a) {
  return orderInfoOf("ORDKEYCOUNT", DBOI_KEYCOUNT, orderArg(a, 0, 1), Item::integer(0));
}
Item fOrdBagName(Args& a) { return orderInfoOf("ORDBAGNAME", DBOI_BAGNAME, orderArg(a, 0, 1), Item::string("")); }

// The folder of the current table joined to the controlling order's name.
Item fOrdFName(Args&) {
  WorkArea* w = cur();
  if (!w) return Item::string("");
  Item name = w->orderInfo(DBOI_NAME, OrderRef{}, Item());
  // An empty or non-string name gives "" rather than a bare folder.
  if (!name.isString() || name.asString().empty()) return Item::string("");
  return Item::string(folderOf(w->tablePath()) + name.asString());
}

// DBORDERINFO(code, bag, order, new value)
Item fDbOrderInfo(Args& a) {
  WorkArea* w = currentOrError("DBORDERINFO");
  if (!w) return Item();
  // The script's order is code, bag, order, new value, so orderArg is given index 2 for the order
  // and index 1 for the bag.
  return w->orderInfo(static_cast<int>(a.intAt(0)), orderArg(a, 2, 1), a[3]);
}

Item fDbSeek(Args& a) {
  WorkArea* w = currentOrError("DBSEEK");
  if (!w) return Item::logical(false);
  // An explicit logical second argument wins over SET SOFTSEEK.
  bool soft = a.isLogical(1) ? a[1].asLogical() : sets().softSeek;
  // Related children are synced only when seek returns true; the result is FOUND() after the seek,
  // not seek's own return value.
  if (w->seek(soft, a[0], a.logAt(2))) w->syncChildren();
  return Item::logical(w->found());
}

// DBCLEARINDEX is a second name for ORDLISTCLEAR.
const FuncDef kFunctions[] = {
    {"ORDCONDSET", fOrdCondSet},
    {"ORDCREATE", fOrdCreate, kSideEffect},
    {"ORDLISTADD", fOrdListAdd, kSideEffect},
    {"ORDLISTCLEAR", fOrdListClear, kSideEffect},
    {"DBCLEARINDEX", fOrdListClear, kSideEffect},
    {"ORDLISTREBUILD", fOrdListRebuild, kSideEffect},
    {"ORDSETFOCUS", fOrdSetFocus, kSideEffect},
    {"ORDNAME", fOrdName},
    {"ORDKEY", fOrdKey},
    {"INDEXKEY", fIndexKey},
    {"INDEXORD", fIndexOrd},
    {"ORDKEYNO", fOrdKeyNo},
    {"ORDKEYCOUNT", fOrdKeyCount},
    {"ORDBAGNAME", fOrdBagName},
    {"ORDFNAME", fOrdFName},
    {"DBORDERINFO", fDbOrderInfo},
    {"DBSEEK", fDbSeek},
};

}  // namespace

// Adds the order functions to the global registry.
void registerOrderFunctions() { Registry::global().add(kFunctions); }

}  // namespace xb::rdd
