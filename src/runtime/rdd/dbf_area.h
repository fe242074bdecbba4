// The DBF driver: tables in the dBASE III+ layout, with DBT or FPT memo
// files, record and file locks.
//
// The table header (numbers little-endian):
// | offset | size | meaning                                                   |
// |--------|------|-----------------------------------------------------------|
// | 0      | 1    | version: 0x03 no memo, 0x83 with a DBT, 0xF5 with an FPT  |
// |        |      | (read: any dBASE/FoxPro version byte of those families)   |
// | 1      | 3    | last update: year - 1900, month, day                      |
// | 4      | 4    | record count                                              |
// | 8      | 2    | header length: 32 + 32 * fields + 1 or 2                  |
// | 10     | 2    | record length: 1 (deleted flag) + the field widths        |
// | 12     | 12   | kept as found (the database layer keeps a record number   |
// |        |      | there); zeros in a new table                              |
// | 24     | 4    | the change count, in a table that keeps one (below);      |
// |        |      | zeros in a new table                                      |
// | 28     | 4    | kept as found; zeros in a new table                       |
// | 32     | 32*n | one descriptor per field                                  |
// | 32+32n | 1    | 0x0D ends the descriptors (a 0x00 may follow)             |
//
// A field descriptor:
// | offset | size | meaning                                                   |
// |--------|------|-----------------------------------------------------------|
// | 0      | 11   | name, upper case, padded with NUL bytes                   |
// | 11     | 1    | type: C N F D L M I, 0x1A Unicode character (UTF-16LE),   |
// |        |      | 0x1C Unicode memo                                         |
// | 12     | 4    | not read (displacement in some writers; zeros written)    |
// | 16     | 1    | width in bytes (C: low byte of the width)                 |
// | 17     | 1    | decimals (C: high byte of the width)                      |
// | 18     | 14   | zeros                                                     |
//
// Records follow the header, recordLength bytes each: byte 0 is ' ' or '*'
// (deleted), then the fields in descriptor order. After the last record the
// file ends with the byte 0x1A.
//
// Field spellings: C padded with blanks; N/F right-aligned text; D
// "YYYYMMDD"; L "T"/"F" (also read: Y, y, t); M the memo block (10 ASCII
// digits, or 4 bytes binary in a field of width 4); I a little-endian
// signed integer of 1 to 8 bytes; 0x1A UTF-16LE padded with U+0020.
//
// The change count. Every writer of this program moves the count on by
// one before its first change since its changes last reached the files
// (dbf_change_count.cpp), and an index it keeps records the count it holds
// every change up to (ntx_index.h): an index whose count is not the
// table's missed a change. Bytes 24-27 lie in what dBASE reserves for its
// network versions, which other readers pass over, and among the NUL bytes
// after the saved record number's digits: the count is written seven bits
// a byte with the high bit set, which a reader of that number passes over
// as it does the NUL bytes. A table keeps a count only when its version
// byte is 0x03, 0x83 or 0xF5, bytes 22-23 and 28-30 are zeros and 24-27
// zeros or count bytes (no other program's data there).
//
// Locks (open-file-description locks, shared tables only):
// | byte(s)                     | held by                                      |
// |-----------------------------|----------------------------------------------|
// | 1,000,000,000 + record      | a record lock                                |
// | 1,000,000,000 (1e9 bytes)   | a file lock (covers every record lock)       |
// | 1,000,000,000 (1 byte)      | the append lock, held while a record is added|
// | 0x7FFFFFFF00000000 (1 byte) | every open: shared by shared opens, exclusive|
// |                             | by an exclusive one                          |
// | 0x7FFFFFFF00000002 (1 byte) | the change count: exclusive while a writer   |
// |                             | moves it on, and while an index is built     |
// | 0x7FFFFFFF00000003 (1 byte) | shared by every writer with changes under way|
// |                             | (taken exclusively while an index is built)  |
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/rdd/db_file.h"
#include "runtime/rdd/memo_file.h"
#include "runtime/rdd/workarea.h"

namespace xb::rdd {

// What the open of a table calls once its open lock is granted, before
// anything is read, to put right a replacement of the table's files that a
// killed process cut short (the database layer's switch sets it): false
// with *problem saying why the files cannot be used. Every driver that
// reads the table's files calls it, so that none reads the table beside a
// heap or memo file that is not its own.
using ReplacedFilesSettler = bool (*)(const std::string& table, std::string* problem);
void setReplacedFilesSettler(ReplacedFilesSettler settler);

class DbfArea : public WorkArea {
 public:
  static constexpr uint64_t kLockBase = 1000000000ULL;
  static constexpr uint64_t kOpenLockPos = 0x7FFFFFFF00000000ULL;
  // The system copies a write into a file, and a read out of it, a page at
  // a time, and a writer may stop between two pages for as long as the
  // scheduler likes: a reader without locks that copies a record crossing
  // a page boundary meanwhile gets the start of one version and the end of
  // the other, however often it reads it again. So on a shared table a
  // write of records that crosses a page boundary holds the bytes
  // kRecordCopyLockBase + its file offsets exclusively, and a reader
  // without locks holds them shared while it copies such records.
  static constexpr uint64_t kRecordCopyLockBase = 0x4000000000000000ULL;

  explicit DbfArea(Driver& d) : WorkArea(d) {}
  ~DbfArea() override;

  bool goBottom() override;
  bool goTo(uint32_t recNo) override;
  bool goTop() override;
  bool skipRaw(long n) override;

  bool addField(FieldDesc& field) override;
  bool append(bool unlockAll) override;
  bool deleteRec() override;
  bool deleted() override;
  bool flush() override;
  bool getRec(std::string& raw) override;
  Item getValue(int pos) override;
  bool goCold() override;
  bool goHot() override;
  bool putRec(std::string_view raw) override;
  bool putValue(int pos, const Item& value) override;
  bool recall() override;
  uint32_t recCount() override;
  uint32_t recNo() override { return recNo_; }

  bool close() override;
  bool create(const CreateInfo& info) override;
  Item info(int code, const Item& value) override;
  bool open(const OpenInfo& info) override;
  size_t structSize() const override { return sizeof(DbfArea); }
  std::string sysName() const override { return "DBF"; }
  const std::string& tablePath() const override { return path_; }

  bool pack() override;
  bool zap() override;
  bool transRec(TransInfo& info) override;

  bool lock(LockKind kind, uint32_t recNo, bool& granted) override;
  bool lockRun(uint32_t first, uint32_t last, bool& granted) override;
  bool unlock(uint32_t recNo) override;
  std::vector<uint32_t> lockList() override { return locks_; }
  bool fileLocked() override { return fileLocked_; }

  bool closeMemFile() override;
  bool createMemFile() override;
  bool openMemFile() override;

  // Reads the header from the data file and declares its fields again
  // (through addField()).
  virtual bool readDBHeader();
  // Writes the version, last-update date and record count (bytes 0-7; a
  // shared table only bytes 0-3).
  virtual bool writeDBHeader();
  // Writes bytes 12-31 of the header (up to 20 bytes from 12) but the
  // change count in 24-27, which this driver keeps as found: the database
  // layer saves a record number there. false with *osError set when they
  // could not be written (not reported).
  virtual bool writeKeptHeaderBytes(std::string_view bytes, int* osError);

  // The change count (above; dbf_change_count.cpp).
  static constexpr uint64_t kChangeCountLockPos = 0x7FFFFFFF00000002ULL;
  static constexpr uint64_t kChangesUnderWayLockPos = 0x7FFFFFFF00000003ULL;
  static constexpr size_t kChangeCountAt = 24;
  // Whether a header's first 32 bytes are those of a table that keeps a
  // change count.
  static bool keepsChangeCount(const uint8_t* header32);
  // Moves the count of a header on by one, when it keeps one: a table file
  // written anew beside the old one (its records moved by another route
  // than an area's writes) is a change that the table's indexes miss.
  static void countChangeOf(uint8_t* header32);
  // The table's change count as the file holds it; false when the table
  // keeps none or the header cannot be read.
  bool readChangeCount(uint32_t& count);
  // While an index is built from the records: no writer of this program
  // has changes under way or starts any, so that the index holds every
  // change up to the count read under it. false when a writer has changes
  // under way (nothing is held then).
  bool holdChanges();
  void releaseChanges();
  bool changesHeld() const { return changesHeld_; }
  // holdChanges() for a scope, released however it ends.
  class ChangesHold {
   public:
    explicit ChangesHold(DbfArea& area) : area_(area), held_(area.holdChanges()) {}
    ~ChangesHold() {
      if (held_) area_.releaseChanges();
    }
    ChangesHold(const ChangesHold&) = delete;
    ChangesHold& operator=(const ChangesHold&) = delete;
    bool held() const { return held_; }

   private:
    DbfArea& area_;
    bool held_;
  };

  bool isShared() const { return shared_; }
  bool isReadOnly() const { return readOnly_; }
  uint16_t headerLength() const { return headerLen_; }
  uint16_t recordLength() const { return recordLen_; }

  // The bytes of an empty record of these fields: blanks, but binary zeros
  // for integer fields and 4-byte memo references, and U+0020 in UTF-16LE
  // for the Unicode character type (blanks there would read as other
  // values: an I field of four blanks is 538,976,288).
  static std::vector<uint8_t> blankRecord(const std::vector<FieldDesc>& fields, size_t recordLength);

 protected:
  DbFile* dataFile() { return file_.get(); }
  MemoFile* memoFile() { return memo_.get(); }
  // The record buffer of the current record.
  std::vector<uint8_t>& recordBuffer() { return record_; }
  // Reports a failed read or write of the data file.
  bool ioFailed(bool write, const std::string& what);
  // Whether this record may be changed now (lock held or not shared).
  bool recordWritable(uint32_t recNo);
  // The record count as last read (a shared table may have more by now).
  uint32_t knownRecCount() const { return recCount_; }
  // Changes whenever the current record may have been read anew or others'
  // writes are to be seen afresh: at every move, append, lock, unlock and
  // commit. What a subclass keeps of the current record is good only while
  // this stays the same.
  uint64_t readEpoch() const { return readEpoch_; }
  // Notes whether the value of field `pos` reached its file (a memo file,
  // or what a subclass keeps elsewhere). A record added to a shared table
  // is counted before its values are written; when one of them could not
  // be written (a full disk), the record is taken back as it goes cold:
  // the count goes back when it is still the last record, else it is left
  // blank and deleted. Never a record counted with values missing.
  void valueWritten(int pos, bool written);
  // A warning for the program's log (stderr here).
  virtual void warn(const std::string& text);
  // Why a subclass opened the table read-only when it was not asked to: the
  // refusals of writes tell it. Cleared by every open and create.
  void setReadOnlyReason(std::string why) { readOnlyWhy_ = std::move(why); }
  // Writes what records about to reach the file may refer to and a
  // subclass keeps in memory; false (the error raised) stops the records.
  virtual bool writeReferencedData() { return true; }
  // Whether every value a record names outside itself (a memo value, and
  // what a subclass keeps elsewhere) has reached its file.
  virtual bool valuesReachedFile(const uint8_t* record);
  // A shared table: the next record read comes from the file, not from
  // records read ahead (those of a run held, written back, reach it
  // first). false (the error raised) when they could not be written.
  bool readFreshNext() {
    if (!shared_ || fileLocked_) return true;
    if (!flushCache()) return false;
    dropCache();
    return true;
  }
  // Whether the current record, once changed, waits in the block until
  // the area flushes it (see writesBack()).
  bool currentWaitsInBlock() const { return writesBack(recNo_); }
  // Whether another process may have written the current record since it
  // was read: a shared table's record that this area has not changed and
  // does not hold locked (a record is read anew when its lock is taken,
  // and only the holder of the lock writes it).
  bool othersMayHaveWrittenCurrent() const;
  // Reads the current record again from the file, with the records after
  // it, as DBGOTO of the record itself does; false (the error raised) when
  // the read failed.
  bool readCurrentAgain();
  // Called in open() once the table file's open lock is granted, before
  // anything is read: puts right what a replacement of the table's files
  // that was cut short left behind (it may give the table's name to
  // another file, which is then opened). false (the error raised) when the
  // files cannot be used.
  bool settleReplacedFiles();
  // Writes the changed records waiting in the block (an exclusive open's,
  // and a shared one's under the file lock or a run of record locks);
  // false (the error raised) when they could not all be written.
  bool flushCache();
  // Before this area's first write since its changes last reached the
  // files (a record, a memo or heap value, an added record): moves the
  // change count on (under its lock) and holds the lock of writers with
  // changes under way. false (the error raised) when the count cannot be
  // written.
  bool beginChanges() { return changesUnderWay_ || startChanges(); }
  // Once every change of this area has reached the files: moves the count
  // on again, so that a copy of the table taken while the changes were
  // under way holds a count its indexes no longer hold, and lets the lock
  // of writers with changes under way go.
  bool endChanges();
  // The same at an unlock or a commit, once a second at most: a loop of
  // locked writes moves the count on and marks its indexes once a second,
  // not once a record. Until then its later writes are of the same
  // changes under way.
  bool endChangesWhenDue();
  static constexpr auto kChangesSpan = std::chrono::seconds(1);
  // Called by beginChanges() and by endChanges() under the change count's
  // lock with the count before and after (`counted` false: the table keeps
  // none): what a subclass ties to the count (its indexes).
  virtual bool changesBegin(bool, uint32_t, uint32_t) { return true; }
  virtual bool changesEnd(bool, uint32_t, uint32_t) { return true; }
  bool changesUnderWay() const { return changesUnderWay_; }

  // The memo file's kind for a new table of these fields.
  int memoTypeForCreate() const;
  // The memo file's name for this table.
  std::string memoPath(int memoType) const;

  bool hot_ = false;       // the buffer differs from the file
  bool appended_ = false;  // the current record was added and is not cold yet
  bool hasMemo_ = false;   // the structure has fields kept in a memo file
  int memoType_ = 0;       // DB_MEMO_DBT / DB_MEMO_FPT of the open table
  bool creating_ = false;  // create() is declaring the fields it was given

 private:
  // Opens the file path_ names and takes its open lock, shared or
  // exclusive, through the error handler's retries; false when given up.
  bool openLockedDataFile();
  bool readRecord(uint32_t rec, uint8_t* out);
  // Holds the span of kRecordCopyLockBase of a copy of records.
  class RecordCopyHold;
  // The `count` records just read into the block from file offset `off`
  // of a table others may write, under `hold`: each is read again until
  // two reads agree, so that none is taken half written. false (the error
  // raised, `hold` released first) when the file cannot be read.
  bool settleRecords(uint64_t off, uint32_t count, RecordCopyHold& hold);
  bool writeRecord(uint32_t rec, const uint8_t* data);
  // Writes `n` bytes of whole records at file offset `off` (see
  // kRecordCopyLockBase); false (not reported) when any byte was not
  // written.
  bool writeRecordsAt(uint64_t off, const uint8_t* data, size_t n);
  // How many of the `count` records just read into the block at file
  // offset `off` the file holds. A map shows zeros past the end of a file
  // cut short by another program within its last page: when a deletion
  // flag of the block, or the byte after it, is not what a table holds
  // there, the file's size is asked; `restored` is set when the file holds
  // the block all the same (put back since the read, or damaged there).
  uint32_t recordsBeforeCut(uint64_t off, uint32_t count, bool& restored);
  // Writes the changed records [from, to) of the block and counts the added
  // ones among them; false with *failed naming what could not be written
  // (not reported).
  bool writeCachedRecords(uint32_t from, uint32_t to, std::string* failed);
  // When the values waiting in memory could not all be written: writes the
  // changed records whose values reached the file all the same and keeps
  // the others waiting (an added record after one kept waiting waits too,
  // since the count covers the records before it).
  void writeRecordsWhoseValuesReachedFile();
  // Writes the header's record count when more records than it counts
  // have reached the file.
  bool countRecordsOnDisk(uint32_t onDisk);
  bool writeEof();
  // The header's count is the commit point of an append: records reach
  // the file first, then the count that includes them. A process killed in
  // between leaves them (or part of one) past the count, where other
  // programs, which read records up to the file's end, count them. A
  // writer's open cuts off the blank records and a partial record past the
  // count and puts the end mark back (under the append lock of a shared
  // table, so that an append in progress is left alone). Whole records
  // that hold values (another program's, or those of an exclusive append
  // killed before its count) stay, up to the last of them, and the log
  // says so once; a record added later goes after them, counting them.
  void cutUncountedTail();
  // The whole records from file offset `end` to `size` up to the last one
  // that is not blank.
  uint32_t recordsKeptPast(uint64_t end, uint64_t size);
  bool takeBackAppend();
  // Fields of the record being added whose values did not reach the file.
  std::vector<int> unwrittenValues_;
  // Records left past the count at the open, to be counted with the next
  // record added.
  uint32_t keptPastCount_ = 0;
  // How many records one write of the records waiting in memory holds.
  uint32_t recordsPerCache() const;
  // Whether the `bytes` from `off` are all blank records (a last one may
  // be cut short, and the end mark may follow).
  bool blankRecordsAt(uint64_t off, uint64_t bytes);
  // Writes what records about to reach the file may name: the memo
  // values waiting in memory, then writeReferencedData(); false (the
  // error raised) stops the records.
  bool writeWaitingData();
  // Writes the memo values waiting in memory.
  bool flushMemo();
  bool memoWriteFailed();
  // Before locks of a shared table go: writes the records waiting in the
  // block, and what they or records to come under those locks name that
  // waits in memory (values written for a record that then went back
  // unwritten too, since waiting values may hold the heap's lock).
  bool flushWaiting() { return flushCache() && writeWaitingData(); }
  void dropCache();
  bool unlockAll();
  // The memo block a record names in field f (0: no value); none when the
  // field's bytes are no block number (damage).
  std::optional<uint32_t> memoBlockOf(const FieldDesc& f) const { return memoBlockIn(record_.data(), f); }
  static std::optional<uint32_t> memoBlockIn(const uint8_t* record, const FieldDesc& f);
  void setMemoBlock(const FieldDesc& f, uint32_t block);

  std::unique_ptr<DbFile> file_;
  std::unique_ptr<MemoFile> memo_;
  std::string path_;
  bool shared_ = false;
  bool readOnly_ = false;
  std::string readOnlyWhy_;
  // Raises the error of a write to a table open read-only; false.
  bool refuseWriteReadOnly();
  uint8_t version_ = 0x03;
  uint32_t recCount_ = 0;
  uint32_t diskCount_ = 0;  // the record count the file's header holds
  uint16_t headerLen_ = 0;
  uint16_t recordLen_ = 0;
  std::vector<uint8_t> record_;
  std::vector<uint8_t> blank_;  // blankRecord() of the open table
  uint32_t recNo_ = 0;
  bool updated_ = false;    // header date and count to be written
  bool eofDirty_ = false;   // the end-of-file byte to be written
  std::vector<uint32_t> locks_;
  // The records lockRun() locked in one piece (first 0: none); each of
  // them is in locks_ too, and unlocking every lock releases the run in
  // one call (a record unlocked alone since leaves a gap that call passes
  // over harmlessly).
  struct Run {
    uint32_t first = 0;
    uint32_t last = 0;
  };
  Run run_;
  bool inRun(uint32_t rec) const { return run_.first && rec >= run_.first && rec <= run_.last; }
  bool fileLocked_ = false;
  uint64_t readEpoch_ = 0;
  bool startChanges();            // beginChanges() when none are under way
  bool countChange(bool ending);  // the count moved on, then changesBegin/End
  bool changesUnderWay_ = false;  // beginChanges() not yet ended
  std::chrono::steady_clock::time_point changesBegan_;
  bool changesHeld_ = false;      // holdChanges() not yet released

  // The block: whole records kept in memory, read ahead on walks (a move
  // to the next or the previous record of the one read last) and when a
  // record is read again (the records after it come with it).
  // | open      | the block holds                 | dropped or passed by                  |
  // |-----------|---------------------------------|---------------------------------------|
  // | exclusive | records read ahead; changed and | nothing else writes the table: a jump |
  // |           | added records until written     | writes the changed ones back; PACK and|
  // |           | back in one piece               | ZAP drop it                           |
  // | shared    | records read ahead; this area's | read afresh: any move that is not a   |
  // |           | own writes, which reach the     | walk step (a jump, DBGOTO or DBSKIP(0)|
  // |           | file at once (under the file    | of the same record, a seek); dropped: |
  // |           | lock, and in a run of locked    | every lock, DBCOMMIT, an append, and a|
  // |           | records, they wait until one of | header record count that differs from |
  // |           | those locks goes: nobody else   | the one known (written back first).   |
  // |           | writes them meanwhile)          | An unlock keeps it: it was read after |
  // |           |                                 | the area's last lock                  |
  // So in a shared table a record is read fresh when read under its lock
  // (the lock dropped what was read before), after a lock or a commit, and
  // on DBGOTO or DBSKIP(0) of the record itself. A block read under a lock
  // is as fresh as that lock asks and stays after the unlock, as a block
  // read on a walk without locks stays: another process's write to those
  // records is seen at this area's next lock, commit or re-read. A record
  // held locked whose bytes come back unchanged is not written again (the
  // block's copy, read under the lock, is what the file holds). The
  // header's record count is read when a move passes the records known, at
  // GO BOTTOM and by LASTREC(): records are only ever added while a table
  // is shared, so those known stay where they are, and the file only grows
  // by appends, which write the count. Records read without the file lock
  // are read twice (settleRecords()): another process may be writing them.
  bool writeBack_ = false;  // exclusive: changed records wait in the block
  // Whether changed records wait in the block: a table open exclusively,
  // a shared one under its file lock, or a record of the run held (nobody
  // else writes or locks those records then; they reach the file, in runs,
  // before the lock goes, and a block read under the lock holds them as
  // the file does).
  bool writesBack(uint32_t rec) const { return writeBack_ || fileLocked_ || inRun(rec); }
  std::vector<uint8_t> cache_;
  std::vector<uint8_t> check_;  // the block read again (settleRecords())
  uint32_t cacheFirst_ = 0;   // record number of the first cached record
  uint32_t cacheCount_ = 0;
  uint32_t dirtyFrom_ = 0;    // dirty records [dirtyFrom_, dirtyTo_)
  uint32_t dirtyTo_ = 0;
  uint32_t lastRead_ = 0;
  // Records the next read ahead takes: few after a jump or a dropped
  // block, twice as many on each fill of a walk, up to a full block.
  uint32_t ahead_ = kFirstAhead;
  static constexpr uint32_t kFirstAhead = 16;
};

}  // namespace xb::rdd
