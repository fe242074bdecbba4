// The heap file of a table's variable-length (V) fields, and the 6-byte
// reference (VARREF) that a V field keeps in the record.
//
// VARREF, the record bytes of a V field (little-endian):
// | offset | size | meaning                                                  |
// |--------|------|----------------------------------------------------------|
// | 0      | 4    | offset of the value's slot in the heap file; 0, or four  |
// |        |      | blanks 0x20 (a freshly blanked record), mean "empty"     |
// | 4      | 2    | length of the value; 0 with a non-blank offset: the slot |
// |        |      | is a long slot                                            |
//
// The heap file: ".vdx" beside tables whose extension is exactly ".sdx",
// ".stp", ".usdx" or ".ustp", ".var" beside any other table.
// | offset | size | meaning                                                  |
// |--------|------|----------------------------------------------------------|
// | 0      | 1    | 0x13: the new format (a new heap is this byte alone, so  |
// |        |      | the first value lands at offset 1). Any other byte, or  |
// |        |      | an empty file: the old format                            |
// | ...    |      | slots, one after another, in the order they were written |
//
// A short slot, new format (value length + 5 <= 65,535):
// | 0      | n    | the value's bytes                                        |
// | n      | 4    | number of the record that owns the value                 |
// | n + 4  | 1    | 0x12                                                     |
// A short slot, old format (value length <= 65,535): the value's bytes.
// A long slot, both formats (the reference's length is 0):
// | 0      | 4    | P = value length + 5                                     |
// | 4      | P-5  | the value's bytes                                        |
// | P - 1  | 4    | number of the owning record                              |
// | P + 3  | 1    | 0x12                                                     |
//
// A replaced value's slot is marked free by 0xFF in its first byte (the
// first byte of the prefix in a long slot), once the record that names the
// new slot has been written. A value of a table open exclusively is
// rewritten in its own slot only when it keeps its length and the slot
// lies within one 4 KiB page (a shared table's value never is: a reader
// without locks would copy it half old, half new): the record
// then need not change, and a process killed during the write leaves the
// page old or new. Any other value moves to the end of the heap, so that
// at every instant the record on disk names a whole value, the old one or
// the new one (a shorter value written over the old one would be read with
// the old length until the record is written). A slot is its record's own
// only when its trailer names that record: a slot whose trailer names
// another record (a damaged reference) is neither rewritten nor freed, and
// the value goes to the end. Old-format slots name no owner: their values always go to the end
// and their old slots are left as they are (packing the heap reclaims
// them). No slot ever starts at offset 0x20202020 (it would read
// as a blank reference): a heap whose end is exactly there gets one filler
// byte 0x20 first. Nor does a slot start at offset 0 (an empty old-format
// heap gets one filler byte 0x00 first). Every slot lies wholly below
// 4 GiB, as the 32-bit offsets require.
//
// Writers of a shared table serialise their appends with an exclusive lock
// on heap byte 0, held for the duration of one append; readers take none.
// The values of records that wait in their table's block (a run of locked
// records, or the file lock) are gathered instead: the lock is taken at
// the first of them and held, the heap's end known meanwhile, until
// flush() writes them in one piece, before the records that name them.
// Another heap of the same process that wants the lock has them written
// and the lock given up first (the lock of one open file description
// shuts out another of the same process too).
// A shared heap of the new format is read through a guarded
// map of the file (runtime/rdd/db_file.h), whose pages are the file's own:
// a read sees every write made before it, as a read call would.
//
// Nothing of this system truncates a heap while its table is open, and
// every slot a record names lies whole in the file, closed by its trailer
// in the new format. A value whose slot runs past the heap's end, or (new
// format) is not closed by a trailer, is never read as empty or in part:
// the read fails, as cut off by another program when the heap reached
// past the slot before (cutShort()), else as damaged (damaged()). The size
// is asked for again only when a read meets the end, or finds bytes a
// whole slot cannot have (a map shows zeros past the end of a file cut
// short within its last page).
//
// A heap that is the process's alone (its table open exclusively) is kept
// in memory in two blocks (a shared heap only in the appended one, while
// it gathers):
// | block    | holds                          | written or dropped            |
// |----------|--------------------------------|-------------------------------|
// | read     | heap bytes read ahead from the | kept up to date by every write|
// |          | first byte a read asked for, on| to the file                   |
// |          | a walk in heap order (a jump   |                               |
// |          | reads only what it asks for)   |                               |
// | appended | slots appended since the last  | written in one piece when full|
// |          | flush(), past the file's end   | and by flush(); before any    |
// |          |                                | read or write that reaches it |
// |          |                                | from below                    |
// The table calls flush() before it writes a record, so a record never
// names a slot that has not reached the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/rdd/db_file.h"

namespace lexmere::db {

struct VarRef {
  static constexpr size_t kSize = 6;
  static constexpr uint32_t kBlankOffset = 0x20202020;

  uint32_t offset = 0;
  uint16_t length = 0;
  bool blank = true;  // four blank offset bytes

  static VarRef decode(const uint8_t* p);
  // Writes the reference; an empty reference is written as six blanks.
  void encode(uint8_t* p) const;
  static VarRef empty() { return VarRef{}; }
  static VarRef at(uint32_t offset, uint16_t length) { return VarRef{offset, length, false}; }
  // Offset 0 or blank: the empty value.
  bool isEmpty() const { return blank || offset == 0; }
};

class VarHeap {
 public:
  static constexpr uint8_t kNewFormatMark = 0x13;
  static constexpr uint8_t kTrailerMark = 0x12;
  static constexpr uint8_t kFreedMark = 0xFF;
  static constexpr size_t kShortSlotLimit = 65535;
  static constexpr uint64_t kOffsetLimit = uint64_t{1} << 32;

  // The heap's name for a table path.
  static std::string pathFor(std::string_view tablePath);

  // Opens an existing heap; nullptr with *osError set when it cannot be.
  static std::unique_ptr<VarHeap> open(const std::string& path, bool readOnly, bool shared, int* osError);
  // Makes a new, empty heap in the new format (safely replacing a file of
  // that name); nullptr with *osError set when the folder does not take it.
  static std::unique_ptr<VarHeap> create(const std::string& path, int* osError);

  ~VarHeap();
  VarHeap(const VarHeap&) = delete;
  VarHeap& operator=(const VarHeap&) = delete;

  bool oldFormat() const { return oldFormat_; }
  xb::rdd::DbFile& file() { return *file_; }
  const std::string& path() const { return file_->path(); }

  // Reads the value a reference of record `recNo` names. false when the
  // file cannot be read (ioError(), errno in file().lastError()), or the
  // value cannot be read whole (cutShort() or damaged()). `first`, when
  // given, is the slot's first byte as readFirstByte() found it while the
  // record still named the slot: a freed mark found there since stands
  // for it, so the value the record held is read whole after another
  // process moved it (the other bytes of a shared heap's slot never
  // change).
  bool read(const VarRef& ref, std::string& out, uint32_t recNo, std::optional<uint8_t> first = std::nullopt);
  // The first byte of the slot a reference names (of its size prefix in a
  // long slot); false when it cannot be read, or may be a zero of the file
  // cut short.
  bool readFirstByte(const VarRef& ref, uint8_t& first);
  // Whether the last read() given the slot's first byte found the slot
  // freed since: the value has moved on.
  bool freedSince() const { return freedSince_; }
  // Whether the last read() failed because another program cut the heap
  // short since this process saw the value's place in it.
  bool cutShort() const { return fault_ == ReadFault::CutShort; }
  // Whether the last read() failed because the slot the reference names
  // is not a whole one: it runs past the end of the heap as this process
  // ever saw it (pastEnd()), its long prefix cannot be right, or (new
  // format) no trailer closes it.
  bool damaged() const { return fault_ == ReadFault::PastEnd || fault_ == ReadFault::NotWhole; }
  bool pastEnd() const { return fault_ == ReadFault::PastEnd; }
  bool ioError() const { return fault_ == ReadFault::Io; }
  // Whether the slot the last read() of a shared heap found may no longer
  // be the record's: the reference was read before another process moved
  // the value and marked the old slot free. So it is when the slot starts
  // with the freed mark, when its trailer names another record, or when
  // the read failed as damaged (the freed mark in a long prefix gives a
  // size that is not the slot's). A value may start with 0xFF and a slot
  // may name another record (records renumbered by PACK), so this is no
  // proof: the caller reads the record again, and the value (or the
  // failure) stands when the record names the same slot.
  bool slotInDoubt() const { return slotInDoubt_; }

  enum class PutStatus {
    Stored,     // *newRef holds the reference to store
    Untouched,  // the record keeps its bytes (an empty value into a blank field)
    IoError,    // a read or write failed: file().lastError()
    TooLarge,   // the slot would pass offset 2^32 - 1
  };
  // The bytes a slot takes in the file.
  struct SlotExtent {
    uint64_t offset = 0;
    uint64_t bytes = 0;
  };
  struct PutResult {
    PutStatus status = PutStatus::Stored;
    VarRef ref;
    // The old slot, which must be marked free once the record no longer
    // points at it (0: none), and the bytes it takes.
    uint64_t slotToFree = 0;
    uint64_t slotToFreeBytes = 0;
  };
  // Writes a value that replaces the one `old` names, for record `recNo`.
  // The value is wholly written before the result names it; the old slot
  // is left intact unless the value was rewritten in its place. `gather`:
  // the record waits in its table's block until this heap's flush(), so
  // the value of a shared heap may wait in memory until then too.
  PutResult put(const VarRef& old, std::string_view value, uint32_t recNo, bool gather = false);
  // Marks a slot free (0xFF in its first byte).
  bool markFree(uint64_t offset);
  // Marks slots free. Marks of slots that lie end to end are set by one
  // write of those slots, the bytes after each mark written back as they
  // were read: no record names a freed slot, so nobody else writes its
  // bytes. With `inRuns` marks that lie close together are set so too,
  // the bytes between them written back as they were read: only while no
  // other process may write the heap's slots (the table is open
  // exclusively, or its file lock is held).
  bool markFree(std::vector<SlotExtent> slots, bool inRuns);

  // Keeps the heap in memory as the table above describes; only for a heap
  // no other process or area writes. Turning it off writes the appended
  // slots first.
  bool keepInMemory(bool on);
  // Writes the appended slots that wait in memory and gives up the lock
  // held while gathering; false when the write failed (they stay waiting,
  // the lock held, since part of them may have reached the file). A heap
  // dropped without it loses them: its table writes no record that names
  // them.
  bool flush();
  // Whether the slot a reference names lies wholly in the file (it always
  // does unless it waits in memory; after a failed flush() part of what
  // waits may have reached the file).
  bool reachedFile(const VarRef& ref);

 private:
  VarHeap(std::unique_ptr<xb::rdd::DbFile> f, bool shared);
  // The bytes an existing slot occupies and the size a new value may have
  // to be written in its place; false when the slot is not one that
  // record `recNo` may free or reuse (a damaged reference, a slot whose
  // trailer names another record, any old-format slot).
  bool slotExtent(const VarRef& ref, uint64_t heapEnd, uint32_t recNo, uint64_t& bytes, uint64_t& capacity);
  // read() once.
  bool readSlot(const VarRef& ref, std::string& out, uint32_t recNo, std::optional<uint8_t> first);
  // A read that met the heap's end before `end`: false (cutShort() set)
  // when the heap was cut short; otherwise true with pastEnd() set, or
  // with endCameBack_ set when the file reaches `end` again by now (cut
  // and put back in between: read() reads the value again, and reports a
  // cut should the end keep moving).
  bool endFoundBefore(uint64_t end);
  bool ioFailed();
  // Reads and writes through the blocks kept in memory; as
  // DbFile::readAt() and writeAt().
  bool readBytes(uint64_t off, void* buf, size_t n);
  bool writeBytes(uint64_t off, const void* buf, size_t n);
  // The heap's size, the appended slots included; -1 on an error.
  int64_t size();
  // Writes the appended slots that wait in memory (flush() without giving
  // up the lock).
  bool writeAppended();
  // Whether the last readBytes() came from the map of the file (not from
  // the slots waiting in memory).
  bool lastReadMapped() const { return !lastReadWaiting_ && file_->lastReadMapped(); }

  // Holds heap byte 0 of a shared table; nothing for a heap not shared.
  class HeapLock {
   public:
    HeapLock(xb::rdd::DbFile& f, bool shared);
    ~HeapLock();
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;
    bool failed() const { return failed_; }

   private:
    xb::rdd::DbFile& f_;
    bool held_ = false;
    bool failed_ = false;
  };
  // Takes the lock into `lock`, a value in place (a put takes it for every
  // value it appends, so it allocates nothing); false when it cannot be
  // taken.
  bool takeLock(std::optional<HeapLock>& lock);
  // Takes the lock for the values gathered and reads the heap's end.
  bool startGathering();
  void stopGathering();

  std::unique_ptr<xb::rdd::DbFile> file_;
  bool shared_;
  bool oldFormat_ = true;
  // The heap's size when last asked for or written to. It is asked for
  // again only to append, or when a slot seems to lie past it.
  uint64_t knownEnd_ = 0;

  // The owner in the trailer of the short slot read last, for a heap that
  // is the process's alone. A slot's trailer does not change while a
  // record names the slot with that length: a value is rewritten in its
  // own slot only when it keeps its length, and any other moves to the
  // heap's end, where no named slot lies. A shared heap reads the trailer
  // again through its map, which costs no call and shows whether another
  // program has cut the slot off since.
  struct SlotOwner {
    uint32_t offset = 0;  // 0: none
    uint16_t length = 0;
    uint32_t owner = 0;
  };
  SlotOwner ownerRead_;

  enum class ReadFault { None, Io, CutShort, PastEnd, NotWhole };
  ReadFault fault_ = ReadFault::None;
  bool endCameBack_ = false;
  bool slotInDoubt_ = false;
  bool freedSince_ = false;

  bool inMemory_ = false;
  std::string readBlock_;
  uint64_t readBlockAt_ = 0;
  uint64_t lastReadEnd_ = 0;  // where the last read ended, to tell walks from jumps
  std::string appended_;
  uint64_t appendedAt_ = 0;  // the file's end when the first waiting slot was appended
  bool lastReadWaiting_ = false;  // the last readBytes() copied slots waiting in memory
  // Held while a shared heap gathers values (knownEnd_ is its end then).
  std::optional<HeapLock> gatherLock_;
  // The slot put() assembles, kept between puts for its room.
  std::string slot_;
};

}  // namespace lexmere::db
