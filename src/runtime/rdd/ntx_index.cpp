/*
 * Reads, searches, changes and builds NTX index files: a header at offset 0 followed by pages of
 * the same size, each a B-tree node whose items hold a child page offset, a record number and a
 * fixed-size key. Pages pass through the pages_ cache: decode() copies one into a Decoded list,
 * encode() writes the list back and marks it dirty, and flush() writes the dirty pages and then
 * the header. In shared mode each flush raises the header's version, and a flush after splits,
 * merges or page moves first writes a journal past the pages and marks it in the header, so a
 * writer killed midway leaves a journal that readers read through and the next writer replays. A
 * Cursor is a path of (page offset, slot) pairs from the root down. build() writes a whole index
 * bottom-up into a temporary file that is committed only at the end.
 */
#include "runtime/rdd/ntx_index.h"

#include <algorithm>
#include <cstring>

#include "runtime/rdd/field_codec.h"
#include "runtime/rtl/format.h"

namespace xb::rdd {

namespace {
// Deeper paths than this are taken as pages that link back to one another rather than as a real
// tree.
constexpr int kMaxDepth = 64;
// Where the header keeps what this program adds (ntx_index.h).
constexpr size_t kOwnBytesAt = 992;
constexpr char kOwnBytesMagic[4] = {'L', 'X', 'S', '1'};
// Page offsets are stored in 32 bits, so no page, journal byte or new page may start above this
// page-aligned bound.
constexpr uint64_t kMaxPageOffset = 0xFFFFFC00ULL;
}  // namespace

// A page holds a 2-byte count, then maxItem + 1 item offsets of 2 bytes and maxItem + 1 items of
// keySize + 8 bytes, the last item carrying only the right child. A key of 10 bytes gives 1022 /
// 20 - 1 = 50 items; any key size gives at least 2.
uint16_t NtxIndex::maxItemsFor(int keySize) {
  int m = 1022 / (keySize + 10) - 1;
  return static_cast<uint16_t>(m < 2 ? 2 : m);
}

// Gives numbers fixed-width text whose byte order matches numeric order: spaces and the sign
// become '0', and a negative value has every byte turned into 92 - c, so a larger digit gives a
// smaller byte ('9' gives 35, '0' gives 44), '.' stays '.', and every negative key sorts below
// every positive one.
std::string ntxNumberKey(double value, int size, int dec) {
  std::string s = strNumber(Item::number(value, size, dec), size, dec);
  // A result of another width, or one holding '*', cannot stand as a key of this size.
  if (static_cast<int>(s.size()) != size || s.find('*') != std::string::npos) {
    // Too wide for the key: the largest (or smallest) key of that size.
    s.assign(static_cast<size_t>(size), '9');
    // 92 - '9' is the byte a '9' becomes in a negative key, so this is the lowest key a negative
    // value can have.
    if (value < 0) s.assign(static_cast<size_t>(size), static_cast<char>(92 - '9'));
    // Size 8 with 2 decimals puts the point at index 5, giving "99999.99".
    if (dec > 0 && dec < size) s[static_cast<size_t>(size - dec - 1)] = '.';
    return s;
  }
  bool negative = s.find('-') != std::string::npos;
  for (char& c : s)
    if (c == ' ' || c == '-') c = '0';
  if (negative)
    for (char& c : s) c = static_cast<char>(92 - c);
  return s;
}

// Marks the index corrupt with a reason and clears lockFailed_, so callers can tell damaged
// contents from a lock that could not be taken.
bool NtxIndex::fail(const std::string& why) {
  problem_ = why;
  corrupt_ = true;
  lockFailed_ = false;
  return false;
}

// ------------------------------------------------------------ header --

std::unique_ptr<NtxIndex> NtxIndex::open(const std::string& path, bool readOnly, bool shared, int* osError,
                                         std::string* problem) {
  // In shared mode every open holds a shared, waiting lock on the open-lock byte; takeAlone()
  // needs that byte exclusively, so it succeeds only when no other open holds it.
  std::unique_ptr<DbFile> f;
  for (;;) {
    f = DbFile::open(path, readOnly ? DbFile::Mode::ReadOnly : DbFile::Mode::ReadWrite, osError);
    if (!f) return nullptr;
    if (!shared) break;
    if (!f->lock(kOpenLockPos, 1, false, true)) {
      if (osError) *osError = f->lastError();
      return nullptr;
    }
    // Opened again when another process replaced the file while this
    // open waited for it.
    if (f->namedBy(path)) break;
  }
  // An index of a table open exclusively: pages are read through a map.
  if (!shared) f->mapForReading();
  std::unique_ptr<NtxIndex> x(new NtxIndex(std::move(f), shared));
  bool ok = true;
  // The header is read under the read lock so a writer cannot change it halfway; unlock() then
  // gives the lock back, since no hold exists yet.
  if (shared) ok = x->lockRead();
  if (ok) ok = x->readHeader();
  x->unlock();
  if (!ok) {
    // An osError of 0 with a null result tells the caller the file opened but its contents were
    // refused; problem carries why.
    if (osError) *osError = 0;
    if (problem) *problem = x->problem_;
    return nullptr;
  }
  return x;
}

// Checks every header field against the page layout before any of it is used; on failure h_ keeps
// what it held before.
bool NtxIndex::readHeader() {
  int64_t size = file_->size();
  uint8_t b[kPageSize];
  if (size < static_cast<int64_t>(kPageSize) || !file_->readAt(0, b, kPageSize))
    return fail("the index file is " + std::to_string(size) + " bytes long, shorter than its 1024-byte header");
  fileSize_ = static_cast<uint64_t>(size);
  // The version and mark are noted from the bytes on disk before readJournal() may put a journal's
  // header in their place, so refresh() compares against what the file itself says.
  noteHeader(b);
  readJournal(b);
  Header h;
  h.signature = codec::le16(b);
  h.version = codec::le16(b + 2);
  h.root = codec::le32(b + 4);
  h.freePage = codec::le32(b + 8);
  uint16_t itemSize = codec::le16(b + 12);
  h.keySize = codec::le16(b + 14);
  h.keyDec = codec::le16(b + 16);
  h.maxItem = codec::le16(b + 18);
  h.halfPage = codec::le16(b + 20);
  auto cstr = [&](size_t off, size_t max) {
    size_t n = 0;
    while (n < max && b[off + n]) ++n;
    return std::string(reinterpret_cast<const char*>(b + off), n);
  };
  h.keyExpr = cstr(22, 256);
  h.unique = b[278] != 0;
  h.descend = b[280] != 0;
  h.forExpr = cstr(282, 256);
  h.tag = cstr(538, 12);
  // Files without these bytes leave the counters and flags at Header's defaults.
  if (std::memcmp(b + kOwnBytesAt, kOwnBytesMagic, 4) == 0) {
    h.tableChanges = codec::le32(b + kOwnBytesAt + 4);
    h.writers = codec::le32(b + kOwnBytesAt + 8);
    h.buildAgain = b[kOwnBytesAt + 12] != 0;
    h.countsChanges = b[kOwnBytesAt + 13] != 0;
  }
  // Only the low byte of the signature is checked; encodeHeader() writes 7 when the order has a
  // FOR expression and 6 otherwise.
  if ((h.signature & 0xFF) != 0x06 && (h.signature & 0xFF) != 0x07)
    return fail("the signature " + std::to_string(h.signature) + " is not one of an NTX index");
  if (h.keySize < 1 || h.keySize > kMaxKeySize)
    return fail("the key size " + std::to_string(h.keySize) + " is outside 1-256");
  // An item is a 4-byte child offset, a 4-byte record number and the key.
  if (itemSize != h.keySize + 8)
    return fail("the item size " + std::to_string(itemSize) + " disagrees with the key size " +
                std::to_string(h.keySize));
  // The same bound as maxItemsFor(): keys of 10 bytes allow at most 50 items, since 51 * 20 = 1020
  // fits in 1022 and 52 * 20 does not.
  if (h.maxItem < 2 || (h.maxItem + 1) * (h.keySize + 10) > 1022)
    return fail("a page cannot hold " + std::to_string(h.maxItem) + " keys of " + std::to_string(h.keySize) +
                " bytes");
  if (h.halfPage > h.maxItem) return fail("the half-page count exceeds the page's capacity");
  if (h.keyExpr.empty()) return fail("the index has no key expression");
  // The root must be page-aligned, past the header, and wholly inside the file.
  if (h.root % kPageSize || h.root < kPageSize || h.root + kPageSize > fileSize_)
    return fail("the root page at offset " + std::to_string(h.root) + " lies outside the file (" +
                std::to_string(fileSize_) + " bytes)");
  h_ = h;
  // A change that a killed writer left in its journal is put in place by
  // whoever may write now; the others read through the journal.
  if (!journal_.empty() && !file_->readOnly() && (!shared_ || writeLocked_)) return replayJournal();
  return true;
}

void NtxIndex::noteHeader(const uint8_t* b) {
  versionSeen_ = codec::le16(b + 2);
  std::memcpy(markSeen_, b + NtxJournal::kMarkAt, NtxJournal::kMarkSize);
}

// A raised version or a different journal mark both mean another process changed the file since
// noteHeader() last ran.
bool NtxIndex::headerChanged(const uint8_t* b) const {
  return codec::le16(b + 2) != versionSeen_ ||
         std::memcmp(markSeen_, b + NtxJournal::kMarkAt, NtxJournal::kMarkSize) != 0;
}

// Any fault in the journal (too long, outside the file, unreadable or not decodable) leaves
// journal_ empty and the header in b as the file holds it.
void NtxIndex::readJournal(uint8_t* b) {
  journal_.clear();
  uint64_t at = 0;
  size_t length = 0;
  if (!NtxJournal::markedIn(b, &at, &length)) return;
  constexpr size_t kLongestJournal = size_t{1} << 20;
  if (length > kLongestJournal || at + length > fileSize_) return;
  std::vector<uint8_t> bytes(length);
  if (!file_->readAt(at, bytes.data(), length) || !journal_.read(b, bytes)) return;
  // The header the journal carries replaces b, so readHeader() parses the state the interrupted
  // change was making.
  std::memcpy(b, journal_.header(), kPageSize);
}

// Pages first, header last; a failure partway leaves the mark in place, so the next writer replays
// the whole journal again.
bool NtxIndex::replayJournal() {
  for (const auto& [off, raw] : journal_.pages()) {
    if (!file_->writeAt(off, raw.data(), kPageSize)) {
      problem_ = std::string("cannot write the index: ") + std::strerror(file_->lastError());
      return false;
    }
  }
  if (!file_->writeAt(0, journal_.header(), kPageSize)) {
    problem_ = std::string("cannot write the index header: ") + std::strerror(file_->lastError());
    return false;
  }
  noteHeader(journal_.header());
  // Cut off, the journal leaves the file as the change made it; a cut
  // that fails leaves it as unused bytes past the pages.
  if (file_->truncate(journal_.at())) fileSize_ = journal_.at();
  journal_.clear();
  return true;
}

// Writes the journal past the end of the file, rounded up to a whole page, and then only the
// header's mark; flush() then writes the pages and header and cuts the journal off. For a file of
// 5000 bytes the journal starts at 5120.
bool NtxIndex::writeJournal(const std::vector<Page*>& dirty, uint64_t* at) {
  NtxJournal j;
  for (const Page* p : dirty) j.addPage(p->offset, p->raw);
  uint8_t h[kPageSize];
  encodeHeader(h);
  j.setHeader(h);
  const uint64_t off = (fileSize_ + kPageSize - 1) / kPageSize * kPageSize;
  const std::vector<uint8_t> bytes = j.encode(off);
  if (off + bytes.size() > kMaxPageOffset) {
    problem_ = "the index file is full (4 GiB)";
    return false;
  }
  if (!file_->writeAt(off, bytes.data(), bytes.size())) {
    problem_ = std::string("cannot write the index journal: ") + std::strerror(file_->lastError());
    // Drops the partly written journal; no mark names it yet, so the file is as it was.
    file_->truncate(off);
    return false;
  }
  // From here on the change is made: the header marks its journal. The
  // mark alone is written, so that a write cut short leaves either no
  // mark or one that names no whole journal (the header before it holds).
  j.mark(h);
  if (!file_->writeAt(NtxJournal::kMarkAt, h + NtxJournal::kMarkAt, NtxJournal::kMarkSize)) {
    problem_ = std::string("cannot write the index header: ") + std::strerror(file_->lastError());
    return false;
  }
  *at = off;
  return true;
}

// Writing the header also makes its version and mark the ones this process has seen, so its own
// write does not count as another process's change in refresh().
bool NtxIndex::writeHeader() {
  uint8_t b[kPageSize];
  encodeHeader(b);
  if (!file_->writeAt(0, b, kPageSize)) {
    problem_ = std::string("cannot write the index header: ") + std::strerror(file_->lastError());
    return false;
  }
  noteHeader(b);
  headerDirty_ = false;
  return true;
}

// Strings are cut to 255 or 11 bytes over a zeroed page, so each keeps its terminating zero.
// tableChanges is stored only when countsChanges is set.
void NtxIndex::encodeHeader(uint8_t* b) const {
  std::memset(b, 0, kPageSize);
  codec::putLe16(b, h_.forExpr.empty() ? 0x0006 : 0x0007);
  codec::putLe16(b + 2, h_.version);
  codec::putLe32(b + 4, h_.root);
  codec::putLe32(b + 8, h_.freePage);
  codec::putLe16(b + 12, h_.itemSize());
  codec::putLe16(b + 14, h_.keySize);
  codec::putLe16(b + 16, h_.keyDec);
  codec::putLe16(b + 18, h_.maxItem);
  codec::putLe16(b + 20, h_.halfPage);
  std::memcpy(b + 22, h_.keyExpr.data(), std::min<size_t>(h_.keyExpr.size(), 255));
  b[278] = h_.unique ? 1 : 0;
  b[280] = h_.descend ? 1 : 0;
  std::memcpy(b + 282, h_.forExpr.data(), std::min<size_t>(h_.forExpr.size(), 255));
  std::memcpy(b + 538, h_.tag.data(), std::min<size_t>(h_.tag.size(), 11));
  std::memcpy(b + kOwnBytesAt, kOwnBytesMagic, 4);
  codec::putLe32(b + kOwnBytesAt + 4, h_.countsChanges ? h_.tableChanges : 0);
  codec::putLe32(b + kOwnBytesAt + 8, h_.writers);
  b[kOwnBytesAt + 12] = h_.buildAgain ? 1 : 0;
  b[kOwnBytesAt + 13] = h_.countsChanges ? 1 : 0;
}

// ------------------------------------------------------------- pages --

NtxIndex::Page* NtxIndex::pageToWrite(uint32_t off) {
  if (Page* p = pages_.find(off)) return p;
  Page* v = pages_.full() ? pages_.victim() : nullptr;
  if (v && v->dirty) {
    if (!file_->writeAt(v->offset, v->raw, kPageSize)) {
      problem_ = std::string("cannot write the index: ") + std::strerror(file_->lastError());
      return nullptr;
    }
    v->dirty = false;
    pagesWritten_ = true;
  }
  return pages_.insert(off);
}

// Reads and checks a page before caching it: the offset must be page-aligned and inside the file,
// a page held by the journal is taken from the journal, the count may not exceed maxItem, and each
// of the count + 1 item offsets must point past the offset table with a whole item inside the
// page.
NtxIndex::Page* NtxIndex::page(uint32_t off) {
  if (Page* p = pages_.find(off)) return p;
  if (off % kPageSize || off < kPageSize || off + static_cast<uint64_t>(kPageSize) > fileSize_) {
    fail("an index page at offset " + std::to_string(off) + " lies outside the file (" + std::to_string(fileSize_) +
         " bytes)");
    return nullptr;
  }
  uint8_t raw[kPageSize];
  if (const uint8_t* journaled = journal_.page(off)) {
    std::memcpy(raw, journaled, kPageSize);
  } else if (!file_->readAt(off, raw, kPageSize)) {
    problem_ = std::string("cannot read the index page at offset ") + std::to_string(off);
    if (file_->lastError()) problem_ += std::string(": ") + std::strerror(file_->lastError());
    return nullptr;
  }
  int n = codec::le16(raw);
  if (n > h_.maxItem) {
    fail("the index page at offset " + std::to_string(off) + " claims " + std::to_string(n) + " keys, more than " +
         std::to_string(h_.maxItem));
    return nullptr;
  }
  for (int i = 0; i <= n; ++i) {
    int o = codec::le16(raw + 2 + 2 * i);
    if (o < 2 + 2 * (n + 1) || o + h_.itemSize() > static_cast<int>(kPageSize)) {
      fail("item " + std::to_string(i) + " of the index page at offset " + std::to_string(off) +
           " lies outside the page");
      return nullptr;
    }
  }
  Page* p = pageToWrite(off);
  if (p) std::memcpy(p->raw, raw, kPageSize);
  return p;
}

int NtxIndex::count(Page* p) const { return codec::le16(p->raw); }

// The item offsets follow the 2-byte count; offset i gives the start of item i within the page.
const uint8_t* NtxIndex::item(Page* p, int i) const { return p->raw + codec::le16(p->raw + 2 + 2 * i); }

uint32_t NtxIndex::childOf(Page* p, int i) { return codec::le32(item(p, i)); }

// The n keys come from items 0 to n - 1; item n holds only the right child.
bool NtxIndex::decode(uint32_t off, Decoded& d) {
  Page* p = page(off);
  if (!p) return false;
  int n = count(p);
  d.keys.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint8_t* it = item(p, i);
    d.keys[static_cast<size_t>(i)].child = codec::le32(it);
    d.keys[static_cast<size_t>(i)].rec = codec::le32(it + 4);
    d.keys[static_cast<size_t>(i)].key.assign(reinterpret_cast<const char*>(it + 8), h_.keySize);
  }
  d.right = codec::le32(item(p, n));
  return true;
}

// Pages are always written in one layout: the offset table has maxItem + 1 slots pointing at items
// laid out in order, whatever n is. Keys longer than keySize are cut.
bool NtxIndex::encode(uint32_t off, const Decoded& d) {
  Page* pp = pageToWrite(off);
  if (!pp) return false;
  Page& p = *pp;
  std::memset(p.raw, 0, kPageSize);
  int n = static_cast<int>(d.keys.size());
  codec::putLe16(p.raw, static_cast<uint32_t>(n));
  // With maxItem 50 the items start at 2 + 2 * 51 = 104.
  int base = 2 + 2 * (h_.maxItem + 1);
  for (int i = 0; i <= h_.maxItem; ++i) codec::putLe16(p.raw + 2 + 2 * i, static_cast<uint32_t>(base + i * h_.itemSize()));
  for (int i = 0; i < n; ++i) {
    uint8_t* it = p.raw + base + i * h_.itemSize();
    const Entry& e = d.keys[static_cast<size_t>(i)];
    codec::putLe32(it, e.child);
    codec::putLe32(it + 4, e.rec);
    std::memcpy(it + 8, e.key.data(), std::min<size_t>(e.key.size(), h_.keySize));
  }
  codec::putLe32(p.raw + base + n * h_.itemSize(), d.right);
  p.dirty = true;
  return true;
}

// Takes the head of the free list, or else a new page at the end of the file. freePage() stores
// the next free page as the right link of an empty page, and in a page of no keys that link is
// item 0.
bool NtxIndex::allocPage(uint32_t& off) {
  reshaped_ = true;
  if (h_.freePage) {
    uint32_t f = h_.freePage;
    Page* p = page(f);
    if (p) {
      uint32_t next = codec::le32(item(p, 0));
      // A damaged free list is dropped rather than followed into used pages.
      if (next % kPageSize || (next && (next < kPageSize || next + static_cast<uint64_t>(kPageSize) > fileSize_)))
        next = 0;
      h_.freePage = next;
      headerDirty_ = true;
      off = f;
      return true;
    }
    // An unreadable free page drops the list and does not count as corruption; allocation goes on
    // at the end of the file.
    corrupt_ = false;
    h_.freePage = 0;
    headerDirty_ = true;
  }
  // The new page exists only in the cache until flush(); fileSize_ already counts it so page()
  // accepts its offset.
  uint64_t end = (fileSize_ + kPageSize - 1) / kPageSize * kPageSize;
  if (end > kMaxPageOffset) {
    problem_ = "the index file is full (4 GiB)";
    return false;
  }
  Page* p = pageToWrite(static_cast<uint32_t>(end));
  if (!p) return false;
  off = static_cast<uint32_t>(end);
  fileSize_ = end + kPageSize;
  std::memset(p->raw, 0, kPageSize);
  p->dirty = true;
  return true;
}

// A freed page becomes an empty page whose right link points at the former head of the free list.
bool NtxIndex::freePage(uint32_t off) {
  reshaped_ = true;
  Decoded d;
  d.right = h_.freePage;
  if (!encode(off, d)) return false;
  h_.freePage = off;
  headerDirty_ = true;
  return true;
}

bool NtxIndex::flush() {
  std::vector<Page*> dirty;
  pages_.forEach([&](Page& p) {
    if (p.dirty) dirty.push_back(&p);
  });
  // Sorting by offset writes the pages in file order.
  std::sort(dirty.begin(), dirty.end(), [](const Page* a, const Page* b) { return a->offset < b->offset; });
  // In shared mode any write raises the version, which is how other processes' refresh() sees it.
  if (shared_ && (!dirty.empty() || pagesWritten_ || headerDirty_)) {
    ++h_.version;
    headerDirty_ = true;
  }
  uint64_t journalAt = 0;
  // The journal is written only for a shared index whose change moved keys between pages; each
  // other flush writes its pages directly.
  if (shared_ && reshaped_ && !dirty.empty() && !writeJournal(dirty, &journalAt)) return false;
  for (Page* p : dirty) {
    if (!file_->writeAt(p->offset, p->raw, kPageSize)) {
      problem_ = std::string("cannot write the index: ") + std::strerror(file_->lastError());
      return false;
    }
    p->dirty = false;
  }
  pagesWritten_ = false;
  if (headerDirty_ && !writeHeader()) return false;
  // The pages are in place: the journal is no longer needed (one that
  // cannot be cut off stays as unused bytes past the pages).
  if (journalAt) file_->truncate(journalAt);
  reshaped_ = false;
  return true;
}

// ------------------------------------------------------------- locks --

bool NtxIndex::takeAlone() { return !shared_ || file_->lock(kOpenLockPos, 1, true, false); }

// Goes back to the shared lock every open of a shared index holds.
void NtxIndex::shareAgain() {
  if (shared_) file_->lock(kOpenLockPos, 1, false, false);
}

// Shared, waiting lock on the lock byte; a lock already held, read or write, is kept as it is.
bool NtxIndex::lockRead() {
  if (!shared_ || locked_) return true;
  if (!file_->lock(kLockPos, 1, false, true)) {
    problem_ = std::string("cannot lock the index: ") + std::strerror(file_->lastError());
    lockFailed_ = true;
    return false;
  }
  locked_ = true;
  return true;
}

// A read-only file cannot take the write lock, so it takes a shared one and writeLocked_ stays
// false.
bool NtxIndex::lockWrite() {
  if (!shared_) return true;
  if (!file_->lock(kLockPos, 1, !file_->readOnly(), true)) {
    problem_ = std::string("cannot lock the index: ") + std::strerror(file_->lastError());
    lockFailed_ = true;
    return false;
  }
  locked_ = true;
  writeLocked_ = !file_->readOnly();
  return true;
}

// A read hold keeps the lock until releaseHold() drops the last hold.
void NtxIndex::unlock() {
  if (!shared_ || !locked_ || holds_) return;
  file_->unlock(kLockPos, 1);
  locked_ = writeLocked_ = false;
}

// Brings the cached state up to the file. Under a hold the header was read when the hold began; a
// change found then is reported by the first refresh() that asks and by none after it.
bool NtxIndex::refresh(bool* changed) {
  if (changed) *changed = false;
  if (!shared_) return true;
  if (holds_) {
    if (changed && changeUnreported_) *changed = true;
    if (changed) changeUnreported_ = false;
    return true;
  }
  // The version tells a change; a mark, a change that a writer killed
  // among its pages left in its journal.
  uint8_t b[kPageSize];
  if (!file_->readAt(0, b, kPageSize)) {
    problem_ = "cannot read the index header";
    return false;
  }
  // Unchanged header: a writer that read a journal earlier, while it only had the read lock, puts
  // it in place now.
  if (!headerChanged(b)) return writeLocked_ && !journal_.empty() ? replayJournal() : true;
  // The header changed, so every cached page may be stale and is dropped before the header is read
  // again.
  pages_.clear();
  if (changed) *changed = true;
  return readHeader();
}

// Holds nest; only the outermost takes the lock and refreshes, and any change it found is kept in
// changeUnreported_ for the next refresh().
bool NtxIndex::holdRead() {
  if (!shared_) return true;
  if (holds_) {
    ++holds_;
    return true;
  }
  bool changed = false;
  if (!lockRead()) return false;
  if (!refresh(&changed)) {
    unlock();
    return false;
  }
  holds_ = 1;
  changeUnreported_ = changed;
  return true;
}

void NtxIndex::releaseHold() {
  // Only the last release clears the unreported change and gives the lock back.
  if (!holds_ || --holds_) return;
  changeUnreported_ = false;
  unlock();
}

// ----------------------------------------------------------- walking --

bool NtxIndex::settle(Cursor& c) {
  while (!c.path.empty()) {
    Page* p = page(c.path.back().first);
    if (!p) return false;
    if (c.path.back().second < count(p)) return true;
    c.path.pop_back();
  }
  return true;
}

// Steps to the key before the slot: the previous slot in this page, or, once the page is left, the
// key in the parent just left of the child that was below.
bool NtxIndex::climbBack(Cursor& c) {
  while (!c.path.empty()) {
    if (c.path.back().second - 1 >= 0) {
      --c.path.back().second;
      return true;
    }
    c.path.pop_back();
  }
  return true;
}

// Pushes slot 0 at every level down to the leaf, the lowest key under off.
bool NtxIndex::descendLeft(Cursor& c, uint32_t off) {
  for (;;) {
    if (c.path.size() > kMaxDepth) return fail("the index pages form a loop");
    Page* p = page(off);
    if (!p) return false;
    c.path.push_back({off, 0});
    uint32_t ch = childOf(p, 0);
    if (!ch) return true;
    off = ch;
  }
}

// Pushes the right link (slot n) at every level, so climbBack() then finds the greatest key.
bool NtxIndex::descendRight(Cursor& c, uint32_t off) {
  for (;;) {
    if (c.path.size() > kMaxDepth) return fail("the index pages form a loop");
    Page* p = page(off);
    if (!p) return false;
    int n = count(p);
    c.path.push_back({off, n});
    uint32_t ch = childOf(p, n);
    if (!ch) return true;
    off = ch;
  }
}

bool NtxIndex::first(Cursor& c) {
  c.path.clear();
  return descendLeft(c, h_.root) && settle(c);
}

// The rightmost descent ends on a right link; climbBack() moves to the key before it, the last
// key.
bool NtxIndex::last(Cursor& c) {
  c.path.clear();
  return descendRight(c, h_.root) && climbBack(c);
}

// The keys after key s at this page start in child s + 1, whose leftmost key comes next; with no
// child, the next slot or settle() gives it.
bool NtxIndex::next(Cursor& c) {
  if (!c.valid()) return true;
  auto& top = c.path.back();
  Page* p = page(top.first);
  if (!p) return false;
  uint32_t ch = childOf(p, top.second + 1);
  ++top.second;
  if (ch && !descendLeft(c, ch)) return false;
  return settle(c);
}

// The keys just before key s lie in child s, whose greatest key comes before; with no child,
// climbBack() gives the previous key.
bool NtxIndex::prev(Cursor& c) {
  if (!c.valid()) return true;
  auto& top = c.path.back();
  Page* p = page(top.first);
  if (!p) return false;
  uint32_t ch = childOf(p, top.second);
  if (ch && !descendRight(c, ch)) return false;
  return climbBack(c);
}

// At each page a binary search finds the first item for which goesLeft holds, records its slot and
// goes down its child; settle() at the end gives the first key in the whole order for which it
// holds, or the end.
template <class Pred>
bool NtxIndex::bound(Cursor& c, Pred goesLeft) {
  c.path.clear();
  uint32_t off = h_.root;
  for (;;) {
    if (c.path.size() > kMaxDepth) return fail("the index pages form a loop");
    Page* p = page(off);
    if (!p) return false;
    int lo = 0, hi = count(p);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (goesLeft(item(p, mid)))
        hi = mid;
      else
        lo = mid + 1;
    }
    c.path.push_back({off, lo});
    uint32_t ch = childOf(p, lo);
    if (!ch) break;
    off = ch;
  }
  return settle(c);
}

// Compares only the first len bytes, so a shorter key finds the first key starting with it.
bool NtxIndex::lowerBound(Cursor& c, const char* key, size_t len) {
  return bound(c, [&](const uint8_t* it) { return std::memcmp(it + 8, key, len) >= 0; });
}

// Passes every key whose first len bytes equal key, standing on the first greater one.
bool NtxIndex::upperBound(Cursor& c, const char* key, size_t len) {
  return bound(c, [&](const uint8_t* it) { return std::memcmp(it + 8, key, len) > 0; });
}

// Equal keys are ordered by record number, so every item in the order has its own place.
int NtxIndex::compare(const char* a, uint32_t ra, const char* b, uint32_t rb) const {
  int r = std::memcmp(a, b, h_.keySize);
  if (r) return r;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// Stands on the item (key, rec) or, when it is missing, on the first item after it.
bool NtxIndex::find(Cursor& c, const char* key, uint32_t rec, bool* exact) {
  *exact = false;
  if (!bound(c, [&](const uint8_t* it) {
        return compare(reinterpret_cast<const char*>(it + 8), codec::le32(it + 4), key, rec) >= 0;
      }))
    return false;
  if (c.valid()) *exact = std::memcmp(keyAt(c), key, h_.keySize) == 0 && recAt(c) == rec;
  return true;
}

// A page that cannot be read gives an empty key and record 0.
const char* NtxIndex::keyAt(const Cursor& c) {
  Page* p = page(c.path.back().first);
  return p ? reinterpret_cast<const char*>(item(p, c.path.back().second) + 8) : "";
}

uint32_t NtxIndex::recAt(const Cursor& c) {
  Page* p = page(c.path.back().first);
  return p ? codec::le32(item(p, c.path.back().second) + 4) : 0;
}

bool NtxIndex::contains(const char* key, bool* found) {
  Cursor c;
  *found = false;
  if (!lowerBound(c, key, h_.keySize)) return false;
  *found = c.valid() && std::memcmp(keyAt(c), key, h_.keySize) == 0;
  return true;
}

// Walks every page once from the root, summing their counts; a depth over kMaxDepth or more pages
// than the file holds means the links form a loop.
bool NtxIndex::keyCount(uint64_t& n) {
  n = 0;
  std::vector<std::pair<uint32_t, int>> stack{{h_.root, 0}};
  uint64_t pagesSeen = 0;
  uint64_t maxPages = fileSize_ / kPageSize;
  while (!stack.empty()) {
    auto [off, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxDepth || ++pagesSeen > maxPages) return fail("the index pages form a loop");
    Page* p = page(off);
    if (!p) return false;
    int cnt = count(p);
    n += static_cast<uint64_t>(cnt);
    for (int i = 0; i <= cnt; ++i)
      if (uint32_t ch = childOf(p, i)) stack.push_back({ch, depth + 1});
  }
  return true;
}

// ---------------------------------------------------------- changing --

bool NtxIndex::insertBelow(uint32_t off, const Entry& e, int depth, bool* split, Entry* up, uint32_t* right) {
  *split = false;
  if (depth > kMaxDepth) return fail("the index pages form a loop");
  Decoded d;
  if (!decode(off, d)) return false;
  size_t lo = 0, hi = d.keys.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (compare(e.key.data(), e.rec, d.keys[mid].key.data(), d.keys[mid].rec) < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  size_t i = lo;
  // The key at i is the first greater than the new one, so its child covers the new key; past the
  // last key the right link does.
  uint32_t child = i < d.keys.size() ? d.keys[i].child : d.right;
  if (child) {
    bool s = false;
    Entry u;
    uint32_t r = 0;
    if (!insertBelow(child, e, depth + 1, &s, &u, &r)) return false;
    if (!s) return true;
    // The separator takes slot i with the left half as its child; the entry now at i + 1, or the
    // right link, gets the new right page. A child split under key 3 puts the separator at 3 and
    // points key 4 at the new page.
    d.keys.insert(d.keys.begin() + static_cast<long>(i), u);
    if (i + 1 < d.keys.size())
      d.keys[i + 1].child = r;
    else
      d.right = r;
  } else {
    Entry ne = e;
    ne.child = 0;
    d.keys.insert(d.keys.begin() + static_cast<long>(i), ne);
  }
  if (d.keys.size() <= h_.maxItem) return encode(off, d);
  size_t n = d.keys.size();
  // With maxItem 50 a page of 51 keys splits into 25 on each side, key 25 going up, its child
  // becoming the left page's right link.
  size_t mid = n / 2;
  Decoded L, R;
  L.keys.assign(d.keys.begin(), d.keys.begin() + static_cast<long>(mid));
  L.right = d.keys[mid].child;
  R.keys.assign(d.keys.begin() + static_cast<long>(mid) + 1, d.keys.end());
  R.right = d.right;
  uint32_t roff = 0;
  if (!allocPage(roff)) return false;
  if (!encode(off, L)) return false;
  if (!encode(roff, R)) return false;
  *up = d.keys[mid];
  up->child = off;
  *right = roff;
  *split = true;
  return true;
}

// A split of the root makes a new root of the separator, whose child is the old root, and the new
// right page.
bool NtxIndex::insert(const char* key, uint32_t rec) {
  Entry e;
  e.rec = rec;
  e.key.assign(key, h_.keySize);
  bool split = false;
  Entry up;
  uint32_t right = 0;
  if (!insertBelow(h_.root, e, 0, &split, &up, &right)) return false;
  if (split) {
    uint32_t nr = 0;
    if (!allocPage(nr)) return false;
    Decoded root;
    root.keys.push_back(up);
    root.right = right;
    if (!encode(nr, root)) return false;
    h_.root = nr;
    headerDirty_ = true;
  }
  return true;
}

bool NtxIndex::remove(const char* key, uint32_t rec) {
  Cursor c;
  bool exact = false;
  if (!find(c, key, rec, &exact)) return false;
  // Walks every item with an equal key, since find() relies on equal keys sorted by record number.
  if (!exact) {
    // Equal keys written by other programs need not be in record order.
    if (!lowerBound(c, key, h_.keySize)) return false;
    while (c.valid() && std::memcmp(keyAt(c), key, h_.keySize) == 0) {
      if (recAt(c) == rec) {
        exact = true;
        break;
      }
      if (!next(c)) return false;
    }
  }
  if (exact) return removeAt(c);
  // The record is not under the key its values gave: its table was changed
  // by a program that did not keep this index up to date. The key the
  // index holds for it goes all the same, or the record's new key would be
  // its second. In a unique index the key may be another record's, which
  // leaves this one out of the index as it should.
  if (h_.unique) {
    bool held = false;
    if (!contains(key, &held)) return false;
    if (held) return true;
  }
  return removeRecord(rec);
}

// Linear walk of the whole order; removes the first item for this record, and does nothing when it
// has none.
bool NtxIndex::removeRecord(uint32_t rec) {
  Cursor c;
  if (!first(c)) return false;
  while (c.valid() && recAt(c) != rec)
    if (!next(c)) return false;
  return !c.valid() || removeAt(c);
}

// A leaf key is erased in place. An inner key takes the greatest key of its left subtree, so the
// tree's order holds, and that key leaves its leaf; either way rebalance() then fixes underfull
// pages along the path.
bool NtxIndex::removeAt(Cursor& c) {
  auto path = c.path;
  uint32_t off = path.back().first;
  int i = path.back().second;
  Decoded d;
  if (!decode(off, d)) return false;
  uint32_t child = d.keys[static_cast<size_t>(i)].child;
  if (!child) {
    d.keys.erase(d.keys.begin() + i);
    if (!encode(off, d)) return false;
    return rebalance(path);
  }
  // An inner key gives way to the greatest key below it, taken from a leaf.
  reshaped_ = true;
  uint32_t leaf = child;
  for (;;) {
    if (path.size() > kMaxDepth) return fail("the index pages form a loop");
    Page* p = page(leaf);
    if (!p) return false;
    int n = count(p);
    // The chain records the right link as each page's slot, which is how rebalance() knows the
    // leaf is its parent's right child.
    path.push_back({leaf, n});
    uint32_t ch = childOf(p, n);
    if (!ch) break;
    leaf = ch;
  }
  Decoded ld;
  if (!decode(leaf, ld)) return false;
  if (ld.keys.empty()) return fail("an index leaf page at offset " + std::to_string(leaf) + " is empty");
  Entry pred = ld.keys.back();
  ld.keys.pop_back();
  if (!encode(leaf, ld)) return false;
  d.keys[static_cast<size_t>(i)].key = pred.key;
  d.keys[static_cast<size_t>(i)].rec = pred.rec;
  if (!encode(off, d)) return false;
  return rebalance(path);
}

// Goes up the path from the leaf. An underfull page borrows a key through the parent from its left
// neighbour, else merges with it, else does the same with its right neighbour. A borrow ends the
// work; a merge takes a key from the parent, which the next level then checks.
bool NtxIndex::rebalance(std::vector<std::pair<uint32_t, int>>& path) {
  size_t half = h_.halfPage;
  for (size_t level = path.size() - 1; level > 0; --level) {
    uint32_t off = path[level].first;
    Decoded d;
    if (!decode(off, d)) return false;
    // halfPage is the least a page other than the root may hold; build() sets it to maxItem / 2.
    if (d.keys.size() >= half) return true;
    reshaped_ = true;  // keys move between this page, its parent and a neighbour
    uint32_t poff = path[level - 1].first;
    size_t j = static_cast<size_t>(path[level - 1].second);
    Decoded p;
    if (!decode(poff, p)) return false;
    auto childAt = [&](size_t k) { return k < p.keys.size() ? p.keys[k].child : p.right; };
    // The parent's slot on the path must name this very page, or the path and the pages disagree.
    if (j > p.keys.size() || childAt(j) != off) return fail("the index pages do not link up");
    if (j > 0) {
      uint32_t loff = childAt(j - 1);
      Decoded L;
      if (!decode(loff, L)) return false;
      if (L.keys.size() > half) {
        // The parent's separator moves down to the front of this page with the left page's right
        // link as its child; the left page's last key moves up in its place and its child becomes
        // that page's right link.
        Entry sep{L.right, p.keys[j - 1].rec, p.keys[j - 1].key};
        d.keys.insert(d.keys.begin(), sep);
        p.keys[j - 1].key = L.keys.back().key;
        p.keys[j - 1].rec = L.keys.back().rec;
        L.right = L.keys.back().child;
        L.keys.pop_back();
        if (!encode(loff, L)) return false;
        if (!encode(off, d)) return false;
        return encode(poff, p);
      }
      // The left page, the separator and this page fit in one page: all go into the left page, the
      // parent drops the separator, and the slot after it now points at the left page.
      if (L.keys.size() + 1 + d.keys.size() <= h_.maxItem) {
        L.keys.push_back(Entry{L.right, p.keys[j - 1].rec, p.keys[j - 1].key});
        L.keys.insert(L.keys.end(), d.keys.begin(), d.keys.end());
        L.right = d.right;
        p.keys.erase(p.keys.begin() + static_cast<long>(j) - 1);
        if (j - 1 < p.keys.size())
          p.keys[j - 1].child = loff;
        else
          p.right = loff;
        if (!encode(loff, L)) return false;
        freePage(off);
        if (!encode(poff, p)) return false;
        continue;
      }
    }
    if (j < p.keys.size()) {
      uint32_t roff = childAt(j + 1);
      Decoded R;
      if (!decode(roff, R)) return false;
      if (R.keys.size() > half) {
        // Mirror of the left borrow: the separator comes down to the end of this page and the
        // right neighbour's first key goes up.
        d.keys.push_back(Entry{d.right, p.keys[j].rec, p.keys[j].key});
        d.right = R.keys.front().child;
        p.keys[j].key = R.keys.front().key;
        p.keys[j].rec = R.keys.front().rec;
        R.keys.erase(R.keys.begin());
        if (!encode(roff, R)) return false;
        if (!encode(off, d)) return false;
        return encode(poff, p);
      }
      if (d.keys.size() + 1 + R.keys.size() <= h_.maxItem) {
        d.keys.push_back(Entry{d.right, p.keys[j].rec, p.keys[j].key});
        d.keys.insert(d.keys.end(), R.keys.begin(), R.keys.end());
        d.right = R.right;
        p.keys.erase(p.keys.begin() + static_cast<long>(j));
        if (j < p.keys.size())
          p.keys[j].child = off;
        else
          p.right = off;
        if (!encode(off, d)) return false;
        freePage(roff);
        if (!encode(poff, p)) return false;
        continue;
      }
    }
    // No neighbour can spare a key or take this page's keys; the page stays under half full.
    return true;
  }
  // A root left without keys hands the tree to its only child.
  Decoded r;
  if (!decode(h_.root, r)) return false;
  if (r.keys.empty() && r.right) {
    uint32_t old = h_.root;
    h_.root = r.right;
    headerDirty_ = true;
    freePage(old);
  }
  return true;
}

// ------------------------------------------------------------ building --

namespace {

// The separators of one level of a new index, kept for the level above.
class SeparatorList final : public NtxKeySource {
 public:
  explicit SeparatorList(size_t keySize) : keySize_(keySize) {}
  void add(const char* key, uint32_t rec) {
    bytes_.insert(bytes_.end(), key, key + keySize_);
    recs_.push_back(rec);
  }
  uint64_t count() const override { return recs_.size(); }
  bool next(const char** key, uint32_t* rec) override {
    *key = bytes_.data() + at_ * keySize_;
    *rec = recs_[at_++];
    return true;
  }

 private:
  size_t keySize_;
  std::vector<char> bytes_;
  std::vector<uint32_t> recs_;
  size_t at_ = 0;
};

}  // namespace

// Builds a full index from keys given in order: each level is written left to right, each page
// filled, and the keys that fall between its pages become the next level's source, until a level
// fits in one page. The file is a temporary one, committed only when every step has worked.
std::unique_ptr<NtxIndex> NtxIndex::build(const std::string& path, Header h, NtxKeySource& keys, bool shared,
                                          int* osError) {
  h.maxItem = maxItemsFor(h.keySize);
  h.halfPage = static_cast<uint16_t>(h.maxItem / 2);
  h.freePage = 0;
  h.version = 0;
  h.writers = 0;
  h.buildAgain = false;
  const size_t ks = h.keySize;
  const size_t is = h.itemSize();
  const int base = 2 + 2 * (h.maxItem + 1);
  auto f = DbFile::createTemp(path, osError);
  if (!f) return nullptr;
  std::unique_ptr<NtxIndex> x(new NtxIndex(std::move(f), shared));
  // Pages are written in file order as they are made, a megabyte at a time:
  // the leaves first, then each level above them.
  std::vector<uint8_t> chunk;
  chunk.reserve(1 << 20);
  // Pages start after the header, which writeHeader() writes at offset 0 once the root is known.
  uint64_t chunkStart = kPageSize;
  bool ok = true;
  auto flushChunk = [&] {
    if (ok && !chunk.empty()) ok = x->file_->writeAt(chunkStart, chunk.data(), chunk.size());
    chunkStart += chunk.size();
    chunk.clear();
  };
  // Writes a page of n keys taken from src (kids: the children, n + 1 of
  // them, in a page above the leaves).
  auto writePage = [&](NtxKeySource* src, size_t n, const uint32_t* kids) {
    if (chunk.size() + kPageSize > chunk.capacity()) flushChunk();
    uint64_t off = chunkStart + chunk.size();
    chunk.resize(chunk.size() + kPageSize, 0);
    uint8_t* p = &chunk[chunk.size() - kPageSize];
    codec::putLe16(p, static_cast<uint32_t>(n));
    for (int i = 0; i <= h.maxItem; ++i) codec::putLe16(p + 2 + 2 * i, static_cast<uint32_t>(base + i * static_cast<int>(is)));
    for (size_t i = 0; i < n; ++i) {
      const char* key = nullptr;
      uint32_t rec = 0;
      if (ok && !src->next(&key, &rec)) ok = false;
      if (!ok) break;
      uint8_t* it = p + base + i * is;
      codec::putLe32(it, kids ? kids[i] : 0);
      codec::putLe32(it + 4, rec);
      std::memcpy(it + 8, key, ks);
    }
    codec::putLe32(p + base + n * is, kids ? kids[n] : 0);
    return static_cast<uint32_t>(off);
  };
  NtxKeySource* level = &keys;
  std::unique_ptr<SeparatorList> upper;
  std::vector<uint32_t> kids;
  size_t half = h.halfPage;
  for (;;) {
    size_t n = static_cast<size_t>(level->count());
    // No keys: the root is an empty leaf.
    if (n == 0) {
      h.root = writePage(nullptr, 0, nullptr);
      break;
    }
    // Every page but the last takes as many keys as it holds; the last two
    // share what is left when the last would hold fewer than half a page.
    // Between two pages one key moves up as their separator.
    auto seps = std::make_unique<SeparatorList>(ks);
    std::vector<uint32_t> pages;
    size_t i = 0;
    for (;;) {
      size_t remaining = n - i;
      size_t take = std::min<size_t>(h.maxItem, remaining);
      // With maxItem 50 and half 25, 60 keys left would give 50, a separator and only 9; so the
      // page takes (60 - 1) / 2 = 29, a separator follows, and the last page takes the other 30.
      if (remaining > take && remaining - take - 1 < half) take = (remaining - 1) / 2;
      // Page k at the level below is the child to the left of separator k, so children i through i
      // + take belong to this page.
      pages.push_back(writePage(level, take, kids.empty() ? nullptr : kids.data() + i));
      i += take;
      if (i >= n || !ok) break;
      const char* key = nullptr;
      uint32_t rec = 0;
      if (!level->next(&key, &rec)) {
        ok = false;
        break;
      }
      seps->add(key, rec);
      ++i;
    }
    if (pages.size() == 1 || !ok) {
      h.root = pages[0];
      break;
    }
    // The separators become the next level's keys and this level's pages its children.
    upper = std::move(seps);
    level = upper.get();
    kids = std::move(pages);
  }
  flushChunk();
  x->h_ = h;
  // Every page has been written, so the file ends where the last chunk did.
  x->fileSize_ = chunkStart;
  // An index of a shared table is held open as every open holds it.
  if (!ok || !x->writeHeader() || (shared && !x->file_->lock(kOpenLockPos, 1, false, true)) ||
      !x->file_->commit()) {
    if (osError) *osError = x->file_->lastError();  // 0: the keys could not be read
    x->file_->discard();
    return nullptr;
  }
  return x;
}

}  // namespace xb::rdd
