// Script functions of work areas, drivers and table information.
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/rdd_functions.h"
#include "runtime/rdd/table_ops.h"

namespace xb::rdd {

namespace {

// All functions in this file reach the work areas through this one global table, so a selection
// made by one call changes what the next call sees.
AreaTable& areas() { return AreaTable::global(); }
// Returns nullptr when the selected area has no table open; several readers below turn that into
// an empty or zero result instead of raising an error.
WorkArea* cur() { return areas().currentArea(); }

// The rows of a structure array: {name, type, len, dec}.
bool structureArg(const Item& v, std::vector<FieldSpec>& out, std::string_view op) {
  // A failure raises error 1014 naming the calling function and returns false; fDbCreate then
  // returns at once without using the partly filled vector.
  if (!v.isArray()) {
    errorRTDetailed(EG_ARG, 1014, op, {}, "the structure must be an array");
    return false;
  }
  for (const Item& row : v.elements()) {
    auto e = row.elements();
    // A row needs at least four elements, and any extra ones are ignored; for example
    // {"NAME","C",20,0} passes, while {"NAME","C","20",0} fails because its length is a string.
    if (e.size() < 4 || !e[0].isString() || !e[1].isString() || !e[2].isNumeric() || !e[3].isNumeric()) {
      errorRTDetailed(EG_ARG, 1014, op, {}, "each structure row is {name, type, length, decimals}");
      return false;
    }
    // Length and decimals are narrowed to int, and the type is passed on as the whole string, not
    // only its first letter.
    out.push_back(FieldSpec{e[0].asString(), e[1].asString(), static_cast<int>(e[2].asInt()),
                            static_cast<int>(e[3].asInt())});
  }
  return true;
}

Item fDbUseArea(Args& a) {
  // An explicit logical fifth argument wins; otherwise the table opens shared unless SET EXCLUSIVE
  // is on.
  bool shared = a.isLogical(4) ? a[4].asLogical() : !sets().exclusive;
  // Nothing from useArea is passed back, so the script always gets NIL here.
  useArea(a.logAt(0), a.strAt(1), a.strAt(2), a.strAt(3), shared, a.logAt(5));
  return Item();
}

Item fDbCreate(Args& a) {
  std::vector<FieldSpec> fields;
  // The file name is checked before the structure is looked at; a non-string name raises 1014 and
  // creates nothing.
  if (!a.isString(0)) {
    errorRT(EG_ARG, 1014, "DBCREATE", a.all());
    return Item();
  }
  if (!structureArg(a[1], fields, "DBCREATE")) return Item();
  // openNew stays empty when the fourth argument is not logical, so createTable can tell an
  // argument that was not given from .F.
  std::optional<bool> openNew;
  if (a.isLogical(3)) openNew = a[3].asLogical();
  return Item::logical(createTable(a.strAt(0), fields, a.strAt(2), openNew, a.strAt(4)));
}

Item fDbCloseArea(Args&) {
  // Closes whatever area is selected, and the selection itself stays where it was.
  areas().close(areas().current());
  return Item();
}

Item fDbCloseAll(Args&) {
  // closeAll may move the selection, so the number is saved first and selected again afterwards;
  // that area is now empty.
  int prev = areas().current();
  areas().closeAll();
  areas().select(prev);
  return Item();
}

Item fDbSelectArea(Args& a) {
  if (a.isString(0)) {
    // A result of 0 means no open area has that alias; EG_NOALIAS is raised and the selection does
    // not change.
    int n = areas().areaOfAlias(a.strAt(0));
    if (!n) {
      errorRT(EG_NOALIAS, 1002, a.strAt(0), a.all());
      return Item();
    }
    areas().select(n);
  } else if (a.isNumeric(0)) {
    // A number goes to select unchecked; an argument that is neither a string nor a number selects
    // nothing.
    areas().select(static_cast<int>(a.intAt(0)));
  }
  return Item();
}

Item fSelect(Args& a) {
  if (a.isString(0)) return Item::integer(areas().areaOfAlias(a.strAt(0)));
  // SELECT(0) returns the lowest free area, and any other number comes back unchanged; for example
  // SELECT(7) gives 7 whether or not area 7 is in use.
  if (a.isNumeric(0)) return Item::integer(a.intAt(0) == 0 ? areas().lowestFree() : a.intAt(0));
  return Item::integer(areas().current());
}

Item fAlias(Args& a) {
  // w is null for an unused area, which gives an empty alias rather than an error.
  WorkArea* w = areas().at(a.isNumeric(0) ? static_cast<int>(a.intAt(0)) : areas().current());
  return Item::string(w ? w->alias() : std::string());
}

Item fUsed(Args&) { return Item::logical(cur() != nullptr); }

Item fRddSetDefault(Args& a) {
  Item old = Item::string(defaultDriverName());
  // An empty or missing name only queries. An unknown name raises 1015, but the previous default,
  // taken above, is still returned.
  if (a.isString(0) && !a.strAt(0).empty() && !setDefaultDriver(a.strAt(0)))
    errorRTDetailed(EG_ARG, 1015, "RDDSETDEFAULT", a.all(), "no driver named " + std::string(a.strAt(0)));
  return old;
}

Item fNetErr(Args& a) {
  // The flag belongs to the area table, not to a work area, so every area shares it; a logical
  // argument sets it, and the value from before is returned.
  bool old = areas().netErr;
  if (a.isLogical(0)) areas().netErr = a[0].asLogical();
  return Item::logical(old);
}

Item fDbInfo(Args& a) {
  WorkArea* w = cur();
  if (!w) {
    errorRT(EG_NOTABLE, 2001, "DBINFO");
    return Item();
  }
  return w->info(static_cast<int>(a.intAt(0)), a[1]);
}

Item fDbFieldInfo(Args& a) {
  WorkArea* w = cur();
  if (!w) {
    errorRT(EG_NOTABLE, 2001, "DBFIELDINFO");
    return Item();
  }
  // The field number (second argument) goes first and the info code (first argument) second, which
  // is the reverse of the order the script uses.
  return w->fieldInfo(static_cast<int>(a.intAt(1)), static_cast<int>(a.intAt(0)), a[2]);
}

Item fRddInfo(Args& a) {
  std::string name(a.strAt(2));
  // With no driver name, the current area's driver is asked, or the default driver when no table
  // is open.
  if (name.empty()) name = cur() ? cur()->driver().name() : defaultDriverName();
  Driver* d = findDriver(name);
  if (!d) {
    errorRTDetailed(EG_ARG, 1015, "RDDINFO", a.all(), "no driver named " + name);
    return Item();
  }
  return d->rddInfo(static_cast<int>(a.intAt(0)), a[1]);
}

Item fDbStruct(Args&) {
  std::vector<Item> rows;
  // With no table in use the result is an empty array, not an error. Each row is {name, one-letter
  // type, len, dec}, a shape that structureArg accepts back.
  if (WorkArea* w = cur())
    for (const FieldDesc& f : w->fields())
      rows.push_back(makeArray({Item::string(f.name), Item::string(std::string(1, f.type)), Item::integer(f.len),
                                Item::integer(f.dec)}));
  return Item::array(std::move(rows));
}

Item fFCount(Args&) { return Item::integer(cur() ? cur()->fieldCount() : 0); }

Item fFieldName(Args& a) {
  WorkArea* w = cur();
  return Item::string(w ? w->fieldName(static_cast<int>(a.intAt(0))) : std::string());
}

Item fFieldPos(Args& a) {
  WorkArea* w = cur();
  if (!w || !a.isString(0)) return Item::integer(0);
  // The name is upper-cased before lookup, so "name" and "NAME" are looked up alike; with no table
  // or a non-string argument the result is 0 with no error.
  return Item::integer(areaFieldResolver().fieldPos(w->areaNo(), upperAscii(a.strAt(0))));
}

const FieldDesc* fieldArg(Args& a) {
  WorkArea* w = cur();
  if (!w) return nullptr;
  int64_t n = a.intAt(0);
  // Field numbers are 1-based: n=1 gives fields()[0]. Zero, negative numbers and numbers past
  // fieldCount() give nullptr.
  if (n < 1 || n > w->fieldCount()) return nullptr;
  return &w->fields()[static_cast<size_t>(n - 1)];
}

// "" with no table in use, "U" for a field the table does not have.
Item fFieldType(Args& a) {
  // This check runs first, so that no table gives "" rather than the "U" that fieldArg's nullptr
  // would produce.
  if (!cur()) return Item::string("");
  const FieldDesc* f = fieldArg(a);
  return Item::string(f ? std::string(1, f->type) : std::string("U"));
}
Item fFieldLen(Args& a) {
  const FieldDesc* f = fieldArg(a);
  // Both a missing table and a bad field number give 0 here and in FIELDDEC.
  return Item::integer(f ? f->len : 0);
}
Item fFieldDec(Args& a) {
  const FieldDesc* f = fieldArg(a);
  return Item::integer(f ? f->dec : 0);
}

Item fFieldGet(Args& a) {
  WorkArea* w = cur();
  int64_t n = a.intAt(0);
  // A missing table or an out-of-range number returns NIL and raises nothing.
  if (!w || n < 1 || n > w->fieldCount()) return Item();
  return w->getValue(static_cast<int>(n));
}

Item fFieldPut(Args& a) {
  WorkArea* w = cur();
  int64_t n = a.intAt(0);
  if (!w || n < 1 || n > w->fieldCount()) return Item();
  // A rejected put returns NIL; a successful one returns the value that was given.
  if (!w->putValue(static_cast<int>(n), a[1])) return Item();
  return a[1];
}

// FIELD is registered as a second name for fFieldName.
const FuncDef kFunctions[] = {
    {"DBUSEAREA", fDbUseArea, kSideEffect},
    {"DBCREATE", fDbCreate, kSideEffect},
    {"DBCLOSEAREA", fDbCloseArea, kSideEffect},
    {"DBCLOSEALL", fDbCloseAll, kSideEffect},
    {"DBSELECTAREA", fDbSelectArea, kSideEffect},
    {"SELECT", fSelect},
    {"ALIAS", fAlias},
    {"USED", fUsed},
    {"RDDSETDEFAULT", fRddSetDefault, kSideEffect},
    {"NETERR", fNetErr},
    {"DBINFO", fDbInfo},
    {"DBFIELDINFO", fDbFieldInfo},
    {"RDDINFO", fRddInfo},
    {"DBSTRUCT", fDbStruct},
    {"FCOUNT", fFCount},
    {"FIELDNAME", fFieldName},
    {"FIELD", fFieldName},
    {"FIELDPOS", fFieldPos},
    {"FIELDTYPE", fFieldType},
    {"FIELDLEN", fFieldLen},
    {"FIELDDEC", fFieldDec},
    {"FIELDGET", fFieldGet},
    {"FIELDPUT", fFieldPut, kSideEffect},
};

}  // namespace

// Adds every entry of kFunctions to the global registry, which makes these names callable.
void registerAreaFunctions() { Registry::global().add(kFunctions); }

}  // namespace xb::rdd
