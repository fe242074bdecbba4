// NTX index files: a B-tree of keys and record numbers in 1024-byte pages.
//
// Page 0, the header (numbers little-endian):
// | offset | size | meaning                                                  |
// |--------|------|----------------------------------------------------------|
// | 0      | 2    | signature: 0x0006, or 0x0007 with a FOR condition        |
// | 2      | 2    | version: counts the updates, so that other openers see   |
// |        |      | that their cached pages are stale                        |
// | 4      | 4    | file offset of the root page                             |
// | 8      | 4    | file offset of the first free page (0: none)             |
// | 12     | 2    | item size: key size + 8                                  |
// | 14     | 2    | key size                                                 |
// | 16     | 2    | key decimals (numeric keys)                              |
// | 18     | 2    | most keys a page holds                                   |
// | 20     | 2    | half of that (fewest keys of a page other than the root) |
// | 22     | 256  | key expression, NUL-terminated                           |
// | 278    | 1    | 1: unique                                                |
// | 279    | 1    | 0                                                        |
// | 280    | 1    | 1: descending                                            |
// | 281    | 1    | 0                                                        |
// | 282    | 256  | FOR expression, NUL-terminated                           |
// | 538    | 12   | order name, NUL-terminated                               |
// | 550    | 442  | zeros (reserved: readers pass over bytes 550-1023)       |
// | 992    | 4    | "LXS1" when bytes 996-1005 are this program's (zeros in  |
// |        |      | an index another program made)                           |
// | 996    | 4    | the table's change count (dbf_area.h) that the index     |
// |        |      | holds every change up to, when byte 1005 is 1            |
// | 1000   | 4    | the writers with changes under way: bit i set while a    |
// |        |      | writer holds byte kWriterSlotLockPos + i (below)         |
// | 1004   | 1    | 1: a writer was killed with changes under way, the index |
// |        |      | is to be built again                                     |
// | 1005   | 1    | 1: bytes 996-999 hold a change count (0: the table keeps |
// |        |      | none)                                                    |
// | 1006   | 2    | zeros                                                    |
// | 1008   | 16   | zeros; while a change of a shared index that moves keys  |
// |        |      | between pages is being written, the mark of its journal  |
// |        |      | (ntx_journal.h)                                          |
//
// A page at a multiple of 1024 bytes:
// | offset       | size     | meaning                                        |
// |--------------|----------|------------------------------------------------|
// | 0            | 2        | n, the number of keys                          |
// | 2            | 2*(m+1)  | offsets within the page of items 0..m (m: most |
// |              |          | keys a page holds); the first n+1 are in use   |
// | (per item)   | 4        | file offset of the child page (0 in a leaf)    |
// |              | 4        | record number                                  |
// |              | key size | the key                                        |
// Item i (i < n) holds key i and, in its child, the keys smaller than it;
// item n holds only the child with the keys greater than key n-1. A freed
// page keeps n = 0 and the offset of the next free page in item 0's child.
//
// A change of a shared index reaches the file when it is made, page by
// page. One that moves keys between pages (a split, a merge, a key taken
// from a neighbour) goes whole into a journal past the last page first,
// and the header's mark of it follows; then the pages, and the new header,
// which has no mark; the journal is cut off. A writer killed among the
// pages leaves the mark: readers then take the pages and the header from
// the journal, and the next writer (or an exclusive open) writes them in
// place. So a kill never loses or doubles the keys of records other than
// the one being written.
//
// Writers with changes under way. The record a writer changes and each
// index's key of it reach the files in separate steps, and the records of
// a file lock or a run of record locks reach the table only when the lock
// goes (an exclusive open's pages and records when it flushes): in
// between, the index and the table disagree. Before its first change a
// writer takes a free slot of bits 1000-1003, holding its lock byte
// exclusively, and sets the bit; once its records and keys have reached
// the files (DBCOMMIT, the unlock of its last lock, the close) it clears
// the bit and lets the byte go. A bit whose byte no one holds is a killed
// writer's: the index may disagree with the table, and it is built again
// before it is used (byte 1004 keeps that until then). Bytes 996-999 tie
// the index to the table's change count, which every writer of this
// program moves on before its changes: an index that holds another count
// missed changes made without it (ntx_index_check.cpp).
//
// Keys: C the text padded with blanks; D "YYYYMMDD"; L "T"/"F"; N the
// number as STR(value, size, decimals) with leading blanks as "0" and, for
// a negative number, every byte b of that text (after its "-" became "0")
// written as 92 - b, so that keys compare as the numbers do. Equal keys
// are kept in record-number order. A descending order keeps its keys
// ascending and is walked backwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/rdd/db_file.h"
#include "runtime/rdd/ntx_journal.h"
#include "runtime/rdd/ntx_key_sorter.h"
#include "runtime/rdd/ntx_page_cache.h"

namespace xb::rdd {

class NtxIndex {
 public:
  static constexpr uint32_t kPageSize = 1024;
  static constexpr uint64_t kLockPos = 1000000000ULL;
  // Every open of an index of a shared table holds a shared lock on this
  // byte while it has the file open (as table files do), so that an index
  // is replaced only by the one process that has it open.
  static constexpr uint64_t kOpenLockPos = 0x7FFFFFFF00000000ULL;
  static constexpr int kMaxKeySize = 256;
  // The lock bytes of the writers' slots (bits 1000-1003 of the header).
  static constexpr uint64_t kWriterSlotLockPos = 0x7FFFFFFF00000010ULL;
  static constexpr int kWriterSlots = 32;

  struct Header {
    uint16_t signature = 0x0006;
    uint16_t version = 0;
    uint32_t root = 0;
    uint32_t freePage = 0;
    uint16_t keySize = 0;
    uint16_t keyDec = 0;
    uint16_t maxItem = 0;
    uint16_t halfPage = 0;
    std::string keyExpr;
    std::string forExpr;
    std::string tag;
    bool unique = false;
    bool descend = false;
    // The table's change count the index holds every change up to, when
    // it keeps one.
    bool countsChanges = false;
    uint32_t tableChanges = 0;
    uint32_t writers = 0;         // slots of writers with changes under way
    bool buildAgain = false;      // a writer was killed with changes under way
    uint16_t itemSize() const { return static_cast<uint16_t>(keySize + 8); }
  };

  // A position in the tree: the pages from the root down, each with the
  // index of the item followed (the last one: the key stood on).
  struct Cursor {
    std::vector<std::pair<uint32_t, int>> path;
    bool valid() const { return !path.empty(); }
  };

  // The most keys of a page for a key size (layout of the page above).
  static uint16_t maxItemsFor(int keySize);

  // Opens an existing index. nullptr with *osError, or with *problem saying
  // what is wrong with the header.
  static std::unique_ptr<NtxIndex> open(const std::string& path, bool readOnly, bool shared, int* osError,
                                        std::string* problem);
  // Writes a complete index of the keys given in ascending order under a
  // temporary name and moves it over `path`. nullptr with *osError (0 when
  // the keys could not be read) on a failure.
  static std::unique_ptr<NtxIndex> build(const std::string& path, Header header, NtxKeySource& keys, bool shared,
                                         int* osError);

  const Header& header() const { return h_; }
  const std::string& path() const { return file_->path(); }
  DbFile& file() { return *file_; }
  // What went wrong in the last failed operation.
  const std::string& problem() const { return problem_; }
  bool corrupt() const { return corrupt_; }
  bool lockFailed() const { return lockFailed_; }

  // Walking. Each answers false only on a failure (problem() says which);
  // a cursor that runs off either end becomes invalid.
  bool first(Cursor& c);
  bool last(Cursor& c);
  bool next(Cursor& c);
  bool prev(Cursor& c);
  // The first key whose first len bytes are >= key (upper: > key).
  bool lowerBound(Cursor& c, const char* key, size_t len);
  bool upperBound(Cursor& c, const char* key, size_t len);
  // The place of (key, rec) if present (*exact), else the first greater.
  bool find(Cursor& c, const char* key, uint32_t rec, bool* exact);
  const char* keyAt(const Cursor& c);
  uint32_t recAt(const Cursor& c);

  bool insert(const char* key, uint32_t rec);
  // Removes (key, rec). When the pair is absent (the table was changed
  // without this index), whatever key the index holds for rec goes
  // instead, found by a walk of the whole index; none is no error.
  bool remove(const char* key, uint32_t rec);
  // Whether any record has this key.
  bool contains(const char* key, bool* found);
  bool keyCount(uint64_t& n);

  // Shared opens: a read lock while reading and a write lock while
  // changing; refresh() drops cached pages that another opener changed.
  bool lockRead();
  bool lockWrite();
  void unlock();
  bool refresh(bool* changed = nullptr);
  // A walk of many steps (a skip through a filter) keeps one read lock
  // from holdRead() to releaseHold(): no other opener can change the index
  // meanwhile, so it is refreshed once, and unlock() leaves the lock on.
  // A change found then is reported by the first refresh(&changed). Holds
  // nest: the lock goes with the last releaseHold().
  bool holdRead();
  void releaseHold();
  // Writes changed pages and the header.
  bool flush();

  // Whether no other open has this index of a shared table (always so for
  // an index of a table open exclusively). When so, the others' opens wait
  // until this one is closed, and then open the file the name gives by
  // then: the caller may replace the file. shareAgain() ends the wait.
  bool takeAlone();
  void shareAgain();

  // Writers with changes under way (above; ntx_writer_marks.cpp).
  // Before this open's first change: takes a writer's slot and moves the
  // index's change count from `before` to `after` when it holds `before`
  // (`counted` false: the table keeps no count, the index's is left). A
  // slot found left by a killed writer marks the index to be built again.
  // false (problem() set) when the header cannot be written or no slot is
  // free.
  bool beginChanges(bool counted, uint32_t before, uint32_t after);
  // Once this open's changes and the records they key have reached the
  // files: moves the index's count from `before` to `after` as
  // beginChanges() does, and gives its slot back.
  bool endChanges(bool counted, uint32_t before, uint32_t after);
  // Whether a writer was killed with changes under way (its slot left, or
  // the mark that one was), so that the index may disagree with its table.
  bool leftByKilledWriter();

 private:
  using Page = NtxPageCache::Page;
  struct Entry {
    uint32_t child = 0;
    uint32_t rec = 0;
    std::string key;
  };
  struct Decoded {
    std::vector<Entry> keys;
    uint32_t right = 0;
  };

  NtxIndex(std::unique_ptr<DbFile> f, bool shared) : file_(std::move(f)), shared_(shared) {}
  bool readHeader();
  bool writeHeader();
  void encodeHeader(uint8_t* b) const;
  // Notes the version and the journal mark of the header as the file holds
  // it now; headerChanged() tells whether another opener changed either
  // since (its cached pages are then stale).
  void noteHeader(const uint8_t* b);
  bool headerChanged(const uint8_t* b) const;
  // Writes the journal of the dirty pages and the header, then the
  // header's mark of it; *at: where it lies (to be cut off once the pages
  // are written). false (problem() set) when either write failed.
  bool writeJournal(const std::vector<NtxPageCache::Page*>& dirty, uint64_t* at);
  // Reads the journal that the header `b` marks into journal_ and puts its
  // header in b; a journal that is not whole is left alone.
  void readJournal(uint8_t* b);
  // Writes the pages and the header of journal_ in place and cuts it off.
  bool replayJournal();
  // The page at an offset, read when not cached.
  Page* page(uint32_t off);
  // A cache frame for a page about to be written whole; a dirty page that
  // leaves the cache for it is written back first.
  Page* pageToWrite(uint32_t off);
  int count(Page* p) const;
  const uint8_t* item(Page* p, int i) const;
  uint32_t childOf(Page* p, int i);  // i == count: the rightmost child
  bool decode(uint32_t off, Decoded& d);
  bool encode(uint32_t off, const Decoded& d);
  bool allocPage(uint32_t& off);
  bool freePage(uint32_t off);
  bool fail(const std::string& why);
  bool settle(Cursor& c);
  bool climbBack(Cursor& c);
  bool descendLeft(Cursor& c, uint32_t off);
  bool descendRight(Cursor& c, uint32_t off);
  template <class Pred>
  bool bound(Cursor& c, Pred goesLeft);
  // Insertion below a page; *split tells whether the page split, giving
  // the key that moves up (its child: the page itself) and the new right
  // page.
  bool insertBelow(uint32_t off, const Entry& e, int depth, bool* split, Entry* up, uint32_t* right);
  bool removeAt(Cursor& c);
  // Removes the first key of record rec, found by a walk of every key.
  bool removeRecord(uint32_t rec);
  bool rebalance(std::vector<std::pair<uint32_t, int>>& path);
  int compare(const char* a, uint32_t ra, const char* b, uint32_t rb) const;

  std::unique_ptr<DbFile> file_;
  bool shared_;
  Header h_;
  NtxPageCache pages_;
  bool pagesWritten_ = false;  // dirty pages written back since the last flush
  bool reshaped_ = false;      // keys moved between pages since the last flush
  // The change a killed writer left in its journal, read through until a
  // writer puts it in place.
  NtxJournal journal_;
  uint16_t versionSeen_ = 0;
  uint8_t markSeen_[NtxJournal::kMarkSize] = {};
  uint64_t fileSize_ = 0;
  bool headerDirty_ = false;
  std::string problem_;
  bool corrupt_ = false;
  bool lockFailed_ = false;
  bool locked_ = false;
  bool writeLocked_ = false;
  int holds_ = 0;               // holdRead() calls not yet released
  bool changeUnreported_ = false;  // holdRead() found the index changed
  int writerSlot_ = -1;            // the slot this open holds (-1: none)
  // Whether no live writer holds slot i (this open holds none).
  bool slotLeft(int i);
};

// The key bytes of a numeric key of that size and decimals.
std::string ntxNumberKey(double value, int size, int dec);

}  // namespace xb::rdd
