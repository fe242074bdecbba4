// The DBFNTX driver: DBF tables with NTX index files (see ntx_index.h).
// Every open index of an area is kept up to date on every change of a
// record; one of them (the controlling order) may decide the order in which
// the area is walked.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/ntx_index.h"

namespace xb::rdd {

class NtxArea : public DbfArea {
 public:
  explicit NtxArea(Driver& d) : DbfArea(d) {}

  bool goBottom() override;
  bool goTop() override;
  bool seek(bool softSeek, const Item& key, bool findLast) override;
  bool skip(long n) override;
  bool skipRaw(long n) override;
  void beginWalk() override;
  void endWalk() override;

  bool append(bool unlockAll) override;
  bool flush() override;
  bool goCold() override;
  bool goHot() override;

  bool close() override;
  bool unlock(uint32_t recNo) override;
  bool writeKeptHeaderBytes(std::string_view bytes, int* osError) override;
  size_t structSize() const override { return sizeof(NtxArea); }
  std::string sysName() const override { return "DBFNTX"; }

  bool pack() override;
  bool zap() override;

  bool orderListAdd(const std::string& bag, const std::string& tag) override;
  bool orderListClear() override;
  bool orderListFocus(const OrderRef& ref) override;
  bool orderListRebuild() override;
  bool orderCondition(const OrderCondInfo& cond) override;
  bool orderCreate(const OrderCreateInfo& info) override;
  Item orderInfo(int code, const OrderRef& ref, const Item& value) override;

 protected:
  bool changesBegin(bool counted, uint32_t before, uint32_t after) override;
  bool changesEnd(bool counted, uint32_t before, uint32_t after) override;

  struct Order {
    std::unique_ptr<NtxIndex> index;
    std::string name;       // order name (upper case)
    Item keyBlock;
    Item forBlock;
    char keyType = 'C';
    NtxIndex::Cursor cursor;
    uint32_t cursorRec = 0;  // record the cursor stands on; 0: not placed
    std::string oldKey;      // the current record's key before its change
    bool oldIn = false;      // ... and whether it was in the order then
    // The latest change of the table's files that this area saw and the
    // index may not hold (zero: none; see ntx_index_times.cpp).
    timespec unheldChange{};
  };

  // The order a reference names: 0 for none, else its 1-based number.
  int resolveOrder(const OrderRef& ref);
  Order* controlling() { return focus_ > 0 ? orders_[static_cast<size_t>(focus_ - 1)].get() : nullptr; }
  // The key of the current record for an order, and whether its FOR
  // condition takes the record.
  bool keyOf(Order& o, std::string& key, bool& in);
  // Turns a value into key bytes of the order's type and size; false when
  // the value is of another type.
  bool keyFromItem(const Order& o, const Item& v, std::string& key, size_t* len);
  bool indexFailed(Order& o, bool write);
  // Stands on the record the order's cursor points at.
  bool placeAt(Order& o);
  // Puts the cursor on the current record; *exact false when the record is
  // not in the order (the cursor then stands on the next key).
  bool syncCursor(Order& o, bool* exact);
  std::unique_ptr<Order> buildOrder(const std::string& path, const std::string& tag, const std::string& keyText,
                                    Item keyBlock, const std::string& forText, Item forBlock, bool unique,
                                    bool descend, const OrderCondInfo& scope);

  // Gives up the read lock a walk holds (before a write or before the
  // orders go); the walk goes on without it.
  void dropWalkHold();

  // The files that hold the table's data: the table and its memo file, and
  // what a subclass keeps beside them.
  virtual std::vector<DbFile*> dataFiles();
  // When those files last changed; false when it cannot be told.
  bool lastDataChange(timespec& at);

  // The one rule of every open of an index (ntx_index_check.cpp).
  // Why the index may disagree with its table; empty when nothing says so.
  std::string whyOutOfStep(Order& o);
  // An index that may disagree with its table is built again before it is
  // used. Not when the table is open read-only, another process has the
  // index open or a writer has changes under way (the log says so); false
  // (the error raised) when it cannot be built.
  bool putInStep(std::unique_ptr<Order>& o);

  // The index files' times, set after this area's own writes
  // (ntx_index_times.cpp).
  // Notes in o.unheldChange the latest change of the table's files that
  // the index may not hold: later than the index's time and, when
  // `ownHeld`, not this area's own write. Returns the latest change of
  // those files.
  timespec noteUnheldChanges(Order& o, bool ownHeld);
  // Before this area writes the table's files: the changes others made
  // since it last looked are noted before its writes hide them.
  void beginOwnWrites();
  // Sets the time of each index that holds every change of the table's
  // files to now, after this area's writes (which have reached the files).
  void setIndexTimes();
  // Whether an unlock sets the index times: at most once a second.
  bool indexTimesDue() const;
  bool ownWritesSinceIndexTimes_ = false;
  std::optional<std::chrono::steady_clock::time_point> indexTimesSetAt_;

  std::vector<std::unique_ptr<Order>> orders_;
  int focus_ = 0;
  int walks_ = 0;                  // beginWalk() calls not yet ended
  NtxIndex* walkHeld_ = nullptr;   // the index the outermost walk holds
  OrderCondInfo cond_;
};

}  // namespace xb::rdd
