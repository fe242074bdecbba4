// The drivers known to the run time, by name, and the default driver.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/workarea.h"

namespace xb::rdd {

// A driver: a name, the driver it builds on, a maker of its work areas and
// the settings RDDINFO() reads and changes.
class Driver {
 public:
  using Factory = std::function<std::unique_ptr<WorkArea>(Driver&)>;
  Driver(std::string name, std::string parent, Factory factory)
      : name_(std::move(name)), parent_(std::move(parent)), factory_(std::move(factory)) {}
  virtual ~Driver() = default;

  const std::string& name() const { return name_; }
  const std::string& parentName() const { return parent_; }
  // A new, empty work area of this driver (its newarea() already run).
  std::unique_ptr<WorkArea> newArea();
  // RDDINFO(): answers the setting and, with a non-NIL value, changes it.
  virtual Item rddInfo(int code, const Item& value);

  // Settings (copied from the parent at registration).
  std::string tableExt = ".dbf";
  std::string orderExt;       // ".ntx" for DBFNTX and its heirs
  int memoType = DB_MEMO_DBT;  // kind of memo file a new table gets
  int memoBlockSize = 64;      // block size of new FPT files
  bool isDbf = true;

 private:
  std::string name_;
  std::string parent_;
  Factory factory_;
};

enum class RegisterResult { Registered, AlreadyRegistered, Failed };

// Registers a driver under its name (upper case). A driver whose parent is
// not registered fails; one whose name is taken answers AlreadyRegistered.
RegisterResult registerDriver(std::unique_ptr<Driver> driver);
Driver* findDriver(std::string_view name);
std::vector<std::string> driverNames();

// RDDSETDEFAULT(): the name of the default driver.
const std::string& defaultDriverName();
// false when no driver has that name.
bool setDefaultDriver(std::string_view name);

}  // namespace xb::rdd
