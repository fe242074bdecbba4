/*
 * Keeps the run time's drivers in one list created on first use, in the order they were
 * registered. registerDriver() refuses unnamed or duplicate drivers, and copies a parent's
 * settings into its heir at that moment. findDriver() looks a name up in upper case. The default
 * name starts as "DBFNTX" and can be set only to a registered driver.
 */
#include "runtime/rdd/driver.h"

#include "runtime/core/registry.h"

namespace xb::rdd {

namespace {
struct Drivers {
  std::vector<std::unique_ptr<Driver>> list;
  std::string defaultName = "DBFNTX";
};
// The function-local static is built on first call, so registration needs no set-up order between
// files.
Drivers& drivers() {
  static Drivers d;
  return d;
}
}  // namespace

std::unique_ptr<WorkArea> Driver::newArea() {
  std::unique_ptr<WorkArea> a = factory_(*this);
  // newarea() runs only when the factory returned an area; a null result is passed on unchanged.
  if (a) a->newarea();
  return a;
}

Item Driver::rddInfo(int code, const Item& value) {
  switch (code) {
    case RDDI_ISDBF: return Item::logical(isDbf);
    // Putting raw records is reported as possible exactly when the driver is a DBF driver.
    case RDDI_CANPUTREC: return Item::logical(isDbf);
    case RDDI_LOCAL: return Item::logical(true);
    case RDDI_TABLEEXT: {
      Item old = Item::string(tableExt);
      // A non-string or empty value only reads the setting.
      if (value.isString() && !value.asString().empty()) tableExt = value.asString();
      return old;
    }
    case RDDI_ORDBAGEXT:
    case RDDI_ORDEREXT: {
      Item old = Item::string(orderExt);
      // Only a driver that already has an order extension can change it; one with an empty
      // extension keeps it empty.
      if (value.isString() && !value.asString().empty() && !orderExt.empty()) orderExt = value.asString();
      return old;
    }
    // Derived from memoType: any type other than DB_MEMO_FPT reports ".dbt".
    case RDDI_MEMOEXT: return Item::string(memoType == DB_MEMO_FPT ? ".fpt" : ".dbt");
    case RDDI_MEMOTYPE: {
      Item old = Item::integer(memoType);
      // Other numbers are ignored, and the old type is still returned.
      if (value.isNumeric() && (value.asInt() == DB_MEMO_DBT || value.asInt() == DB_MEMO_FPT))
        memoType = static_cast<int>(value.asInt());
      return old;
    }
    case RDDI_MEMOBLOCKSIZE: {
      Item old = Item::integer(memoBlockSize);
      // Sizes from 1 to 65535 are accepted; 0 or 70000, for example, leave the size as it was.
      if (value.isNumeric() && value.asInt() > 0 && value.asInt() <= 65535)
        memoBlockSize = static_cast<int>(value.asInt());
      return old;
    }
    case RDDI_LOCKSCHEME: return Item::integer(0);
    default: return Item();
  }
}

RegisterResult registerDriver(std::unique_ptr<Driver> driver) {
  if (!driver || driver->name().empty()) return RegisterResult::Failed;
  if (findDriver(driver->name())) return RegisterResult::AlreadyRegistered;
  // The parent must already be registered. Its settings are copied once, so later changes to the
  // parent do not reach the heir.
  if (!driver->parentName().empty()) {
    Driver* parent = findDriver(driver->parentName());
    if (!parent) return RegisterResult::Failed;
    driver->tableExt = parent->tableExt;
    driver->orderExt = parent->orderExt;
    driver->memoType = parent->memoType;
    driver->memoBlockSize = parent->memoBlockSize;
    driver->isDbf = parent->isDbf;
  }
  drivers().list.push_back(std::move(driver));
  return RegisterResult::Registered;
}

Driver* findDriver(std::string_view name) {
  std::string up = upperAscii(name);
  // A linear search that matches a stored name against the upper-cased query.
  for (auto& d : drivers().list)
    if (d->name() == up) return d.get();
  return nullptr;
}

std::vector<std::string> driverNames() {
  std::vector<std::string> r;
  for (auto& d : drivers().list) r.push_back(d->name());
  return r;
}

const std::string& defaultDriverName() { return drivers().defaultName; }

bool setDefaultDriver(std::string_view name) {
  Driver* d = findDriver(name);
  if (!d) return false;
  // The driver's own spelling is stored, not the caller's.
  drivers().defaultName = d->name();
  return true;
}

}  // namespace xb::rdd
