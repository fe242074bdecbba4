// The driver interface: one work area of one table.
//
// A driver is a class derived from WorkArea whose virtual methods stand for
// the run time's method table. A driver that builds on another derives from
// its class and replaces the methods it changes, calling the parent's method
// where it extends it (DBFNTX derives from DBF; the system's own driver
// derives from DBFNTX and replaces addField, createFields, fieldInfo,
// getValue, putValue, close, info, newarea, open, structSize, sysName,
// transRec, createMemFile and openMemFile).
//
// Methods answer true on success. A failure has been reported through
// error() first (an error object handed to the error block), so callers
// only stop. Field positions are 1-based, as the dialect counts them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/item.h"

namespace xb::rdd {

class Driver;

// A field as the driver keeps it.
struct FieldDesc {
  std::string name;      // upper case, at most 10 bytes
  char type = 'C';       // C N D L M I F, 'V' variable, 0x1A / 0x1C Unicode
  uint16_t len = 0;      // what FIELDLEN() answers (characters for 0x1A)
  uint16_t dec = 0;
  uint32_t offset = 0;   // first byte in the record (byte 0 is the deleted flag)
  uint32_t size = 0;     // bytes in the record
  bool unicode = false;  // the Unicode character and memo types
  char extType = 0;      // a driver's own marking ('S': the variable fields)
};

// One row of a structure to create: {name, type, len, dec} as DBSTRUCT()
// gives it. The type is the text given; its first letter counts.
struct FieldSpec {
  std::string name;
  std::string type;
  int len = 0;
  int dec = 0;
};

struct OpenInfo {
  std::string path;   // as the caller gave it; the driver adds its extension
  std::string alias;  // resolved by the caller
  bool shared = false;
  bool readOnly = false;
};

struct CreateInfo {
  std::string path;
  std::string alias;
  std::vector<FieldSpec> fields;
};

// The FOR / WHILE / NEXT / RECORD / REST clauses of the record commands.
struct ScopeInfo {
  Item forBlock;
  Item whileBlock;
  long next = 0;      // 0: no NEXT clause
  long record = 0;    // 0: no RECORD clause
  bool rest = false;  // start at the current record
};

// Copy between two areas (COPY TO, APPEND FROM, SORT).
enum TransFlags : unsigned {
  DBTF_MATCH = 1,   // both structures are the same, field for field
  DBTF_PUTREC = 2,  // whole records may move as they are
};
class WorkArea;
struct TransInfo {
  WorkArea* src = nullptr;
  WorkArea* dst = nullptr;
  std::vector<std::pair<int, int>> fields;  // (source position, destination position)
  unsigned flags = 0;
  ScopeInfo scope;
};

// A relation from this area (the parent) into a child area.
struct RelInfo {
  int childArea = 0;
  Item block;  // evaluated in the parent: the key or record number in the child
  std::string text;
  bool scoped = false;
};

// ORDCONDSET(): conditions of the next ORDCREATE().
struct OrderCondInfo {
  std::string forText;
  Item forBlock;
  Item whileBlock;
  Item evalBlock;
  long every = 0;
  long next = 0;
  long record = 0;
  bool rest = false;
  bool descend = false;
  bool additive = false;
  bool all = true;
  bool active = false;  // set by ORDCONDSET, consumed by ORDCREATE
};

struct OrderCreateInfo {
  std::string bag;      // index file (the driver adds its extension)
  std::string tag;      // order name; the file's stem when empty
  std::string keyText;  // key expression
  Item keyBlock;        // compiled key; compiled from keyText when NIL
  bool unique = false;
};

// Names an order: a number (1-based, 0 the controlling one) or a name; an
// empty item means the controlling order.
struct OrderRef {
  Item order;
  std::string bag;
};

enum class LockKind { Record, RecordAdd, File };

class WorkArea {
 public:
  explicit WorkArea(Driver& driver) : driver_(&driver) {}
  virtual ~WorkArea() = default;
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  Driver& driver() const { return *driver_; }
  int areaNo() const { return areaNo_; }
  void setAreaNo(int n) { areaNo_ = n; }
  const std::string& alias() const { return alias_; }
  void setAlias(std::string a) { alias_ = std::move(a); }
  const std::vector<FieldDesc>& fields() const { return fields_; }

  // ---- movement ----
  virtual bool bof() { return bof_; }
  virtual bool eof() { return eof_; }
  virtual bool found() { return found_; }
  virtual void setFound(bool f) { found_ = f; }
  virtual bool goBottom() = 0;
  virtual bool goTo(uint32_t recNo) = 0;
  virtual bool goTop() = 0;
  // DBSEEK(): areas without orders raise "Workarea not indexed".
  virtual bool seek(bool softSeek, const Item& key, bool findLast);
  // DBSKIP(): raw steps, each followed by skipFilter().
  virtual bool skip(long n);
  // Moves on in direction dir (+1/-1) past records that SET DELETED or the
  // filter hide.
  virtual bool skipFilter(int dir);
  virtual bool skipRaw(long n) = 0;
  // A walk of many moves (the rows of a view filled one skip at a time):
  // from beginWalk() to endWalk() the area may keep what each move would
  // otherwise take and give back (its order's read lock), so that others
  // cannot change the order meanwhile. The calls pair up and nest.
  virtual void beginWalk() {}
  virtual void endWalk() {}

  // ---- fields and records ----
  virtual bool addField(FieldDesc& field);
  virtual bool append(bool unlockAll) = 0;
  virtual bool createFields(const std::vector<FieldSpec>& structure);
  virtual bool deleteRec() = 0;
  virtual bool deleted() = 0;
  virtual int fieldCount() { return static_cast<int>(fields_.size()); }
  virtual Item fieldInfo(int pos, int code, const Item& value);
  virtual std::string fieldName(int pos);
  virtual bool flush() = 0;
  // The raw bytes of the current record.
  virtual bool getRec(std::string& raw) = 0;
  virtual Item getValue(int pos) = 0;
  // Whether field `pos` gives its value as the record stores it; a driver
  // that converts a field's text as it reads it says no: an index then
  // takes that field's keys from its values, and a copy makes the field as
  // wide as its longest value.
  virtual bool givesStoredValue(int pos) const {
    (void)pos;
    return true;
  }
  virtual bool goCold() { return true; }
  virtual bool goHot() { return true; }
  virtual bool putRec(std::string_view raw) = 0;
  virtual bool putValue(int pos, const Item& value) = 0;
  virtual bool recall() = 0;
  virtual uint32_t recCount() = 0;
  virtual uint32_t recNo() = 0;

  // ---- life of the area ----
  virtual bool close();
  virtual bool create(const CreateInfo& info) = 0;
  virtual Item info(int code, const Item& value);
  // Called once right after the driver made the area.
  virtual void newarea() {}
  virtual bool open(const OpenInfo& info) = 0;
  virtual size_t structSize() const { return sizeof(WorkArea); }
  virtual std::string sysName() const = 0;
  // The path of the open table ("" when none).
  virtual const std::string& tablePath() const {
    static const std::string none;
    return none;
  }

  // ---- whole-table operations ----
  virtual bool pack();
  virtual bool zap();
  // Copies the records of the scope into another area.
  virtual bool trans(TransInfo& info);
  // Copies the current record.
  virtual bool transRec(TransInfo& info);

  // ---- relations ----
  virtual bool clearRel();
  virtual bool setRel(const RelInfo& rel);
  virtual bool syncChildren();
  const std::vector<RelInfo>& relations() const { return relations_; }

  // ---- orders (DBF without indexes answers as if it had none) ----
  virtual bool orderListAdd(const std::string& bag, const std::string& tag);
  virtual bool orderListClear() { return true; }
  virtual bool orderListFocus(const OrderRef& ref) { return true; }
  virtual bool orderListRebuild() { return true; }
  virtual bool orderCondition(const OrderCondInfo& cond) { return true; }
  virtual bool orderCreate(const OrderCreateInfo& info);
  virtual Item orderInfo(int code, const OrderRef& ref, const Item& value);

  // ---- filter and locate ----
  virtual bool clearFilter();
  virtual bool setFilter(const Item& block, const std::string& text);
  virtual std::string filterText() { return filterText_; }
  bool hasFilter() const { return !filterBlock_.isNil(); }
  const Item& filterBlock() const { return filterBlock_; }
  virtual bool clearLocate();
  virtual bool setLocate(const ScopeInfo& scope);
  // LOCATE (cont false) and CONTINUE (cont true): FOUND() tells the result.
  virtual bool locate(bool cont);
  // Evaluates a block for the records of a scope (DBEVAL()).
  virtual bool evalScope(const Item& block, const ScopeInfo& scope);

  // ---- locks ----
  virtual bool lock(LockKind kind, uint32_t recNo, bool& granted);
  // Locks the records [first, last] beside the locks held, in one step
  // where the driver can (one lock over their bytes in a shared table):
  // each then counts as locked, and unlocking every lock releases them.
  // granted false, with nothing locked, when another process holds any of
  // them or the driver locks records only one by one: the caller locks
  // them one by one.
  virtual bool lockRun(uint32_t first, uint32_t last, bool& granted);
  virtual bool unlock(uint32_t recNo);  // 0: every lock
  virtual std::vector<uint32_t> lockList() { return {}; }
  virtual bool fileLocked() { return false; }

  // ---- memo files ----
  virtual bool closeMemFile() { return true; }
  virtual bool createMemFile() { return true; }
  virtual bool openMemFile() { return true; }

  // Hands an error to the error block; fills in the driver's subsystem and
  // the table's name.
  virtual ErrorAnswer error(const Ref<ErrorObj>& err);
  // Raises a driver error; answers what the error block chose.
  ErrorAnswer raise(int genCode, int subCode, std::string_view detail = {}, std::string_view fileName = {},
                    int osCode = 0, bool canRetry = false, bool canDefault = true);

  // Whether the current record is shown: SET DELETED and the filter.
  bool recordVisible();
  // Evaluates a block with this area selected.
  Item evalBlock(const Item& block);
  // Runs fn for the records of a scope; fn answers false to stop. Honours
  // the filter and SET DELETED.
  template <class Fn>
  bool forScope(const ScopeInfo& scope, Fn fn);

 protected:
  Driver* driver_;
  int areaNo_ = 0;
  std::string alias_;
  std::vector<FieldDesc> fields_;
  bool bof_ = false;
  bool eof_ = false;
  bool found_ = false;
  Item filterBlock_;
  std::string filterText_;
  std::vector<RelInfo> relations_;
  ScopeInfo locate_;
  bool locateSet_ = false;
};

template <class Fn>
bool WorkArea::forScope(const ScopeInfo& scope, Fn fn) {
  if (scope.record > 0) {
    if (!goTo(static_cast<uint32_t>(scope.record))) return false;
    if (eof()) return true;
    if (!recordVisible()) return true;
    if (!scope.forBlock.isBlock() || evalBlock(scope.forBlock).asLogical()) fn();
    return true;
  }
  if (!scope.rest && !scope.whileBlock.isBlock() && scope.next <= 0) {
    if (!goTop()) return false;
  }
  long done = 0;
  while (!eof()) {
    if (scope.next > 0 && done >= scope.next) break;
    if (scope.whileBlock.isBlock() && !evalBlock(scope.whileBlock).asLogical()) break;
    if (!scope.forBlock.isBlock() || evalBlock(scope.forBlock).asLogical()) {
      if (!fn()) return true;
    }
    ++done;
    if (!skip(1)) return false;
  }
  return true;
}

}  // namespace xb::rdd
