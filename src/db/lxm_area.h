// LXMRDD, the system's table driver: DBFNTX (DBF tables, NTX indexes, DBT
// and FPT memo files, record and file locks) with one more field kind, the
// variable-length text field V. A V field takes 6 bytes in the record, a
// reference into the heap file beside the table (var_heap.h), so texts of
// any length live in tables whose records stay short.
//
// In the table header a V field is a character field of width 6 whose
// descriptor carries 'V' in byte 12:
// | descriptor byte | meaning                                             |
// |-----------------|-----------------------------------------------------|
// | 11              | 'C' (other readers see a 6-byte character field)    |
// | 12              | 'V'                                                 |
// | 16              | 6                                                   |
// The descriptors are read up to their 0x0D terminator, so headers with
// extra bytes after it (as some programs write them) are read right.
//
// Values of V fields are byte strings; no code-page translation is done
// for the system's own tables. A table from another program whose .cpg file
// or header names a code page other than CP866 (table_code_page.h) has the
// values of its text fields converted to marked-up text as they are read,
// and is opened read-only: a value written back would have to fit the
// code page and the field's width in its bytes, and another reader would
// misread a value written in the legacy text. A code page the system
// cannot convert from fails the open, so that nothing is misread.
//
// Information codes of the driver (DBINFO): 1001 the area's cargo item
// (a non-NIL argument is stored; a NIL one asks for it), 1002 the dirty
// flag (set by every write of a field, and at creation),
// 1003 the old-format flag of the heap, 1005 the heap's file descriptor
// (-1 when none), 1006 the heap's file name, 1008 always .F.. Field
// information (DBFIELDINFO): 16 the heap offset stored in a V field of the
// current record (0 when blank), 17 whether a field is of a Unicode type.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/table_code_page.h"
#include "db/var_heap.h"
#include "runtime/rdd/ntx_area.h"

namespace lexmere::db {

enum LxmInfoCode : int {
  DBI_LXM_CARGO = 1001,
  DBI_LXM_DIRTY = 1002,
  DBI_LXM_OLDVAR = 1003,
  DBI_LXM_VARHANDLE = 1005,
  DBI_LXM_VARNAME = 1006,
  DBI_LXM_RESERVED = 1008,
};

enum LxmFieldInfoCode : int {
  DBS_LXM_VAROFFSET = 16,
  DBS_LXM_UNICODE = 17,
};

class LxmArea : public xb::rdd::NtxArea {
 public:
  using NtxArea::NtxArea;

  bool addField(xb::rdd::FieldDesc& field) override;
  bool createFields(const std::vector<xb::rdd::FieldSpec>& structure) override;
  xb::Item fieldInfo(int pos, int code, const xb::Item& value) override;
  xb::Item getValue(int pos) override;
  bool putValue(int pos, const xb::Item& value) override;
  bool close() override;
  xb::Item info(int code, const xb::Item& value) override;
  void newarea() override;
  bool create(const xb::rdd::CreateInfo& info) override;
  bool open(const xb::rdd::OpenInfo& info) override;
  size_t structSize() const override { return sizeof(LxmArea); }
  std::string sysName() const override { return "LXMRDD"; }
  bool transRec(xb::rdd::TransInfo& info) override;
  bool givesStoredValue(int pos) const override { return !codePage_ || !holdsCodePageText(pos); }
  bool createMemFile() override;
  bool openMemFile() override;
  bool readDBHeader() override;
  // Writes the buffered records, then marks free the slots of values that
  // moved: an old slot is given up only once no written record names it.
  bool flush() override;
  // Every lock of a shared table going, the records changed under them
  // reach the file first: the slots their values left are marked free
  // then, a run's in one write.
  bool unlock(uint32_t recNo) override;

  // The type string: one letter per field, 'V' for the variable fields.
  const std::string& typeString() const { return types_; }

 protected:
  // Into the program's log.
  void warn(const std::string& text) override;
  // The heap's slots waiting in memory reach the file before any record
  // that may name them.
  bool writeReferencedData() override;
  bool valuesReachedFile(const uint8_t* record) override;
  // The heap holds the table's data too.
  std::vector<xb::rdd::DbFile*> dataFiles() override;

 private:
  // A heap of a table open exclusively is kept in memory (var_heap.h).
  void keepHeapInMemory();
  // Takes the code page of the table the open names (codePage_); false
  // (the error raised) for one the system cannot read. `why` tells why the
  // table is then opened read-only.
  bool takeCodePage(const xb::rdd::OpenInfo& info, std::string& why);
  // Whether field `pos` holds text of the table's code page.
  bool holdsCodePageText(int pos) const;
  // The value of field `pos` as the files hold it.
  xb::Item storedValue(int pos);
  bool hasType(char t) const { return types_.find(t) != std::string::npos; }
  bool isVarField(int pos) const;
  bool raiseHeapIo(bool write, const std::string& what);
  // Reads the value of V field `f` of the current record; false (the error
  // raised) when it cannot be read.
  bool readVarValue(const xb::rdd::FieldDesc& f, int pos, std::string& out);
  // Called before a field of the current record is given out: the first
  // of them begins a visit of the record (see slotStarts_). false (the
  // error raised) when the record could not be read again.
  bool beginVisit();
  // Takes the first bytes of the slots the current record's V fields name
  // (slotStarts_); false (the error raised) when the record could not be
  // read again.
  bool takeSlotStarts();
  // Whether the table file holds the current record as it was read.
  bool currentAsOnFile();
  // How often a value of a shared table that another process keeps moving
  // is followed before reading it is given up as an error.
  static constexpr int kRereadsOfMovedValue = 64;
  bool freePendingSlots();
  void releaseHeap();

  std::string types_;
  // The reader of a table's text in another code page; none for a table
  // read as it stands.
  std::unique_ptr<CodePageReader> codePage_;
  std::unique_ptr<VarHeap> heap_;
  std::string heapName_;
  bool dirty_ = false;
  xb::Item cargo_;
  std::vector<VarHeap::SlotExtent> pendingFrees_;
  // Whether lastRead_ holds the value of field `pos`, whose reference in
  // the record buffer is `stored`.
  bool valueKnown(int pos, const uint8_t* stored) const;
  // The V value read last, kept while the record is not read anew (a
  // condition and a value that both name the field read the heap once).
  // A record read under a lock is read anew, so a value read since the
  // lock is what the heap holds.
  struct ReadValue {
    int pos = 0;  // 0: none
    uint64_t epoch = 0;
    uint8_t ref[VarRef::kSize] = {};
    std::string value;
  };
  ReadValue lastRead_;
  // A visit of a record of a shared table shows one version of it. Another
  // process may move a V value after this one read the record and before
  // it reads the value, and mark the old slot free, which puts the freed
  // mark over the slot's first byte (the rest of a shared heap's slot never
  // changes). So the first byte of each slot the record names is taken
  // when the first field of the record is read, and a value found freed
  // later is still read as the record held it: reading the record again
  // then would mix the fields already read with the next version's.
  // Taking them touches the heap, which a walk that reads no V value would
  // not: they are taken while the area's recent visits read a V value
  // after another field. Other visits of a table without memo fields touch
  // nothing beyond the record: the first of them to read a V value after
  // another field reads the slot its record names, which still holds that
  // record's value unless another process has written the record and freed
  // the slot since the record was read (in a walk, with the records read
  // ahead of it), and the visits after it take the first bytes again. A
  // memo block has no such mark: in a table with memo fields each visit
  // begins by reading the record again when the table file no longer holds
  // it as it was read, so that its memo blocks are the ones the file names.
  struct SlotStart {
    uint8_t ref[VarRef::kSize] = {};  // the reference the byte was taken for
    uint8_t first = 0;
    bool known = false;
    bool fresh = false;  // taken just now and the freed mark: in doubt
  };
  std::vector<SlotStart> slotStarts_;   // by field, for the V fields
  bool slotStartsHeld_ = false;         // taken for the current visit
  std::optional<uint64_t> visitEpoch_;  // readEpoch() of the current visit
  bool visitGaveOut_ = false;           // a field of the visit was given out
  static constexpr int kVisitsTakingSlotStarts = 64;
  int visitsTakingSlotStarts_ = kVisitsTakingSlotStarts;
  std::vector<uint8_t> recordOnFile_;  // currentAsOnFile()
};

}  // namespace lexmere::db
