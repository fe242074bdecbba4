#include "db/lxm_area.h"

#include <unistd.h>

#include <cstring>

#include "runtime/core/sets.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/log.h"

namespace lexmere::db {

using namespace xb::rdd;
using xb::Item;

namespace {

constexpr size_t kDescriptorSize = 32;

// The type string of a table file as its header tells it: byte 11 of each
// descriptor, 'V' for a descriptor with "C" and "V" in bytes 11-12. The
// descriptors end at 0x0D, as the DBF driver reads them; "" when the file
// cannot be read.
std::string readTypeString(int fd) {
  std::string types;
  uint8_t head[kDescriptorSize];
  if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)) {
    uint16_t hlen = codec::le16(head + 8);
    std::vector<uint8_t> hdr(hlen);
    ssize_t got = hlen > kDescriptorSize ? ::pread(fd, hdr.data(), hlen, 0) : 0;
    size_t n = got > 0 ? static_cast<size_t>(got) : 0;
    for (size_t pos = kDescriptorSize; pos < n && hdr[pos] != 0x0D && pos + kDescriptorSize <= n;
         pos += kDescriptorSize) {
      char t = static_cast<char>(hdr[pos + 11]);
      if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 32);
      if (t == 'C' && hdr[pos + 12] == 'V') t = 'V';
      types.push_back(t);
    }
  }
  return types;
}

}  // namespace

bool LxmArea::isVarField(int pos) const {
  return pos >= 1 && pos <= static_cast<int>(fields().size()) && fields()[static_cast<size_t>(pos - 1)].type == 'V';
}

void LxmArea::warn(const std::string& text) { shell::log_text(text); }

bool LxmArea::raiseHeapIo(bool write, const std::string& what) {
  int os = heap_ ? heap_->file().lastError() : 0;
  std::string detail = (write ? "cannot write " : "cannot read ") + what;
  if (os) detail += std::string(" (") + std::strerror(os) + ")";
  raise(write ? xb::EG_WRITE : xb::EG_READ, write ? EDBF_WRITE : EDBF_READ, detail, heapName_, os, false, true);
  return false;
}

// ---------------------------------------------------------------- fields --

bool LxmArea::addField(FieldDesc& f) {
  size_t i = fields().size();
  if ((i < types_.size() && types_[i] == 'V') || f.type == 'V') {
    f.type = 'V';
    f.extType = 'S';
    f.len = 6;
    f.dec = 0;
  }
  return NtxArea::addField(f);
}

bool LxmArea::createFields(const std::vector<FieldSpec>& structure) {
  types_.clear();
  for (const FieldSpec& s : structure) {
    char t = s.type.empty() ? 'C' : s.type[0];
    if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 32);
    types_.push_back(t);
  }
  return NtxArea::createFields(structure);
}

Item LxmArea::fieldInfo(int pos, int code, const Item& value) {
  if (pos >= 1 && pos <= fieldCount()) {
    const FieldDesc& f = fields()[static_cast<size_t>(pos - 1)];
    if (code == DBS_LXM_UNICODE) return Item::logical(f.unicode);
    if (code == DBS_LXM_VAROFFSET && f.type == 'V') {
      VarRef r = VarRef::decode(&recordBuffer()[f.offset]);
      return Item::integer(r.blank ? 0 : r.offset);
    }
  }
  return NtxArea::fieldInfo(pos, code, value);
}

bool LxmArea::holdsCodePageText(int pos) const {
  if (pos < 1 || pos > static_cast<int>(fields().size())) return false;
  const FieldDesc& f = fields()[static_cast<size_t>(pos - 1)];
  return !f.unicode && (f.type == 'C' || f.type == 'M' || f.type == 'V');
}

Item LxmArea::getValue(int pos) {
  Item v = storedValue(pos);
  if (codePage_ && v.isString() && holdsCodePageText(pos)) return Item::string(codePage_->marked_up(v.str()));
  return v;
}

Item LxmArea::storedValue(int pos) {
  if (!beginVisit()) return isVarField(pos) ? Item::string("") : Item();
  const bool afterOther = visitGaveOut_;
  visitGaveOut_ = true;
  if (!isVarField(pos)) return NtxArea::getValue(pos);
  if (afterOther) visitsTakingSlotStarts_ = kVisitsTakingSlotStarts;
  const FieldDesc& f = fields()[static_cast<size_t>(pos - 1)];
  const uint8_t* stored = &recordBuffer()[f.offset];
  VarRef ref = VarRef::decode(stored);
  if (!heap_ || ref.isEmpty()) return Item::string("");
  if (valueKnown(pos, stored)) return Item::string(lastRead_.value);
  lastRead_.pos = 0;
  if (!readVarValue(f, pos, lastRead_.value)) return Item::string("");
  stored = &recordBuffer()[f.offset];  // the record may have been read again
  lastRead_.pos = pos;
  lastRead_.epoch = readEpoch();
  std::memcpy(lastRead_.ref, stored, VarRef::kSize);
  return Item::string(lastRead_.value);
}

bool LxmArea::valueKnown(int pos, const uint8_t* stored) const {
  return lastRead_.pos == pos && lastRead_.epoch == readEpoch() &&
         std::memcmp(lastRead_.ref, stored, VarRef::kSize) == 0;
}

bool LxmArea::beginVisit() {
  if (visitEpoch_ == readEpoch()) return true;
  visitGaveOut_ = false;
  slotStartsHeld_ = false;
  // Only a record of a shared table that another process may be rewriting.
  if (heap_ && !heap_->oldFormat() && othersMayHaveWrittenCurrent()) {
    if (visitsTakingSlotStarts_ > 0) {
      --visitsTakingSlotStarts_;
      if (!takeSlotStarts()) return false;
    } else if (hasType('M') && !currentAsOnFile() && !readCurrentAgain()) {
      return false;
    }
  }
  visitEpoch_ = readEpoch();
  return true;
}

bool LxmArea::currentAsOnFile() {
  const size_t n = recordLength();
  recordOnFile_.resize(n);
  return dataFile()->readAt(headerLength() + uint64_t{recNo() - 1} * n, recordOnFile_.data(), n) &&
         std::memcmp(recordOnFile_.data(), recordBuffer().data(), n) == 0;
}

bool LxmArea::takeSlotStarts() {
  slotStartsHeld_ = true;
  slotStarts_.resize(static_cast<size_t>(fieldCount()));
  for (int reread = 0;; ++reread) {
    // The freed mark is the only write a shared heap's slot gets, and only
    // once no record names it: a byte taken while the record named the
    // slot stays its first byte. A slot that starts with the mark now may
    // have been freed since the record was read: the record is read again
    // before any field of it is given out, and a slot it names still was
    // not freed before that read.
    bool inDoubt = false;
    for (int pos = 1; pos <= fieldCount(); ++pos) {
      if (!isVarField(pos)) continue;
      SlotStart& s = slotStarts_[static_cast<size_t>(pos - 1)];
      const uint8_t* stored = &recordBuffer()[fields()[static_cast<size_t>(pos - 1)].offset];
      s.fresh = false;
      if (reread > 0 && s.known && std::memcmp(s.ref, stored, VarRef::kSize) == 0) continue;
      std::memcpy(s.ref, stored, VarRef::kSize);
      // A byte that cannot be read leaves the value to readVarValue().
      s.known = heap_->readFirstByte(VarRef::decode(stored), s.first);
      s.fresh = s.known && s.first == VarHeap::kFreedMark;
      inDoubt = inDoubt || s.fresh;
    }
    if (!inDoubt) break;
    if (reread == kRereadsOfMovedValue) {
      // Values that keep moving are left to readVarValue(), which reports
      // them.
      for (SlotStart& s : slotStarts_) s.known = s.known && !s.fresh;
      break;
    }
    if (!readCurrentAgain()) return false;
  }
  return true;
}

bool LxmArea::readVarValue(const FieldDesc& f, int pos, std::string& out) {
  auto what = [&] { return "the value of field " + f.name + " in record " + std::to_string(recNo()); };
  // A value that cannot be read whole is an error, never an empty or
  // shorter value.
  auto notWhole = [&] {
    if (heap_->ioError()) return raiseHeapIo(false, "the value of field " + f.name);
    std::string why = " is damaged: its place in the heap file does not hold a whole value";
    if (heap_->cutShort()) why = " lies past the end of the heap file, which another program has cut short";
    else if (heap_->pastEnd()) why = " lies past the end of the heap file: the file is damaged or was cut short";
    raise(xb::EG_CORRUPTION, EDBF_CORRUPT, what() + why, heapName_);
    return false;
  };
  // The slot's first byte, taken while the record named it: the value the
  // record holds is read whole whether or not the slot was freed since. A
  // value that has moved on tells that the records read ahead are out of
  // date: the next record is read afresh.
  const uint8_t* held = &recordBuffer()[f.offset];
  if (slotStartsHeld_) {
    const SlotStart& s = slotStarts_[static_cast<size_t>(pos - 1)];
    if (s.known && std::memcmp(s.ref, held, VarRef::kSize) == 0 &&
        heap_->read(VarRef::decode(held), out, recNo(), s.first))
      return !heap_->freedSince() || readFreshNext();
  }
  // Otherwise (no first byte was taken, the area wrote the field since, or
  // the slot does not read whole: the record may have been read while its
  // writer was copying it):
  for (int reread = 0;; ++reread) {
    uint8_t* stored = &recordBuffer()[f.offset];
    const bool whole = heap_->read(VarRef::decode(stored), out, recNo());
    if (!whole && (heap_->ioError() || !heap_->slotInDoubt())) return notWhole();
    if (!heap_->slotInDoubt()) return true;
    // Another process may have moved the value since the record was read
    // (a walk reads records ahead without locks) and freed the old slot:
    // the record is read again, and the value (or the failure) stands when
    // the record still names the slot it came from.
    if (!othersMayHaveWrittenCurrent()) return whole || notWhole();
    uint8_t named[VarRef::kSize];
    std::memcpy(named, stored, VarRef::kSize);
    if (reread == kRereadsOfMovedValue) {
      raise(xb::EG_CORRUPTION, EDBF_CORRUPT,
            what() + " could not be read whole: it moved in the heap file every time it was read", heapName_);
      return false;
    }
    if (!readCurrentAgain()) return false;
    if (std::memcmp(named, &recordBuffer()[f.offset], VarRef::kSize) == 0) return whole || notWhole();
  }
}

bool LxmArea::putValue(int pos, const Item& v) {
  if (!isVarField(pos)) {
    dirty_ = true;
    return NtxArea::putValue(pos, v);
  }
  if (eof_) return true;  // the record past the end takes no values
  const FieldDesc& f = fields()[static_cast<size_t>(pos - 1)];
  if (!v.isString()) {
    raise(xb::EG_DATATYPE, EDBF_DATATYPE,
          "field " + f.name + " of type 'V' cannot take a value of type " + std::string(1, v.typeLetter()));
    return false;
  }
  if (!goHot()) return false;
  if (!heap_) {
    raise(xb::EG_WRITE, EDBF_WRITE, "the heap file of the table is not open", heapName_);
    return false;
  }
  uint8_t* p = &recordBuffer()[f.offset];
  // The value the field holds already is not written again (REPLACE of
  // values that come out the same): heap and record stay as they are.
  if (valueKnown(pos, p) && lastRead_.value == v.asString()) {
    dirty_ = true;
    return true;
  }
  lastRead_.pos = 0;
  // A value rewritten in its own slot changes the keys of the record
  // without the record.
  if (!beginChanges()) return false;
  // A record that waits in the block reaches the file only after the
  // heap's flush(): its value may wait with it.
  VarHeap::PutResult r = heap_->put(VarRef::decode(p), v.asString(), recNo(), currentWaitsInBlock());
  valueWritten(pos, r.status == VarHeap::PutStatus::Stored || r.status == VarHeap::PutStatus::Untouched);
  switch (r.status) {
    case VarHeap::PutStatus::IoError: return raiseHeapIo(true, "the value of field " + f.name);
    case VarHeap::PutStatus::TooLarge:
      raise(xb::EG_LIMIT, EDBF_LIMIT, "the heap file would pass 4 GiB with this value of field " + f.name,
            heapName_);
      return false;
    case VarHeap::PutStatus::Untouched: break;
    case VarHeap::PutStatus::Stored:
      r.ref.encode(p);
      if (r.slotToFree) pendingFrees_.push_back({r.slotToFree, r.slotToFreeBytes});
      break;
  }
  dirty_ = true;
  return true;
}

// ------------------------------------------------------------ life cycle --

void LxmArea::newarea() {
  NtxArea::newarea();
  types_.clear();
  codePage_.reset();
  heap_.reset();
  heapName_.clear();
  dirty_ = false;
  cargo_ = Item();
  pendingFrees_.clear();
  lastRead_ = ReadValue();
  slotStarts_.clear();
  slotStartsHeld_ = false;
  visitEpoch_.reset();
  visitsTakingSlotStarts_ = kVisitsTakingSlotStarts;
}

bool LxmArea::create(const xb::rdd::CreateInfo& info) {
  if (!NtxArea::create(info)) return false;
  drop_foreign_code_page_file(tablePath());
  return true;
}

bool LxmArea::open(const OpenInfo& oi) {
  dirty_ = false;
  std::string readOnlyWhy;
  if (!takeCodePage(oi, readOnlyWhy)) return false;
  OpenInfo info = oi;
  if (codePage_) info.readOnly = true;
  if (!NtxArea::open(info)) {
    codePage_.reset();
    return false;
  }
  if (codePage_) setReadOnlyReason(readOnlyWhy);
  if (hasType('V') && !heap_ && !openMemFile()) return false;
  return true;
}

bool LxmArea::takeCodePage(const OpenInfo& oi, std::string& why) {
  codePage_.reset();
  const std::string path = findExisting(withDefaultExtension(normalisePath(oi.path), driver().tableExt));
  const TableCodePage cp = table_code_page(path);
  if (cp.kind == TableCodePage::Kind::Legacy) return true;
  if (cp.kind == TableCodePage::Kind::Foreign) codePage_ = CodePageReader::open(cp.name);
  if (!codePage_) {
    raise(xb::EG_OPEN, EDBF_OPEN_DBF, "the table cannot be read: " + code_page_text(cp) + ", which Lexmere cannot read",
          path);
    return false;
  }
  why = code_page_text(cp) + ", which Lexmere reads but does not write";
  return true;
}

bool LxmArea::readDBHeader() {
  // The parent declares the fields through addField(), which needs to know
  // which of them are variable: the type string is read first, from the
  // file the parent holds.
  types_ = readTypeString(dataFile()->fd());
  return NtxArea::readDBHeader();
}

bool LxmArea::openMemFile() {
  if (hasType('V') && !heap_) {
    heapName_ = findExisting(VarHeap::pathFor(tablePath()));
    for (;;) {
      int os = 0;
      heap_ = VarHeap::open(heapName_, isReadOnly(), isShared(), &os);
      // Opened again when its name passed to another file meanwhile.
      if (heap_ && !heap_->file().namedBy(heapName_)) continue;
      if (heap_) {
        keepHeapInMemory();
        break;
      }
      xb::Ref<xb::ErrorObj> e =
          xb::makeError(xb::EG_OPEN, EDBF_OPEN_DBF, {}, {}, xb::genCodeDescription(xb::EG_OPEN));
      e->filename = heapName_;
      e->osCode = os;
      e->canRetry = true;
      e->canDefault = true;
      if (error(e) != xb::ErrorAnswer::Retry) return false;
    }
  }
  return NtxArea::openMemFile();
}

bool LxmArea::createMemFile() {
  dirty_ = true;
  if (hasType('V')) {
    // The parent wrote the header with 'V' as the type letter: the variable
    // fields become character fields marked in byte 12, and a table without
    // memo fields gets the plain version byte.
    DbFile* f = dataFile();
    std::vector<uint8_t> hdr(headerLength());
    if (!f->readAt(0, hdr.data(), hdr.size())) return ioFailed(false, "the table header");
    if (!hasType('M') && !hasType('\x1C')) hdr[0] = 0x03;
    for (size_t i = 0; i < types_.size(); ++i) {
      size_t at = kDescriptorSize * (i + 1);
      if (types_[i] != 'V' || at + kDescriptorSize > hdr.size()) continue;
      hdr[at + 11] = 'C';
      hdr[at + 12] = 'V';
    }
    if (!f->writeAt(0, hdr.data(), hdr.size())) return ioFailed(true, "the table header");
    if (!readDBHeader()) return false;
    heapName_ = VarHeap::pathFor(tablePath());
    for (;;) {
      int os = 0;
      heap_ = VarHeap::create(heapName_, &os);
      if (heap_) {
        keepHeapInMemory();
        break;
      }
      xb::Ref<xb::ErrorObj> e =
          xb::makeError(xb::EG_CREATE, EDBF_CREATE_DBF, {}, {}, xb::genCodeDescription(xb::EG_CREATE));
      e->filename = heapName_;
      e->osCode = os;
      e->canRetry = true;
      if (error(e) != xb::ErrorAnswer::Retry) return false;
    }
  }
  return NtxArea::createMemFile();
}

void LxmArea::keepHeapInMemory() {
  // Only this area reads and writes the heap of a table open exclusively;
  // when its size cannot be had the heap is simply used through the file.
  if (!isShared()) heap_->keepInMemory(true);
}

bool LxmArea::writeReferencedData() {
  if (heap_ && !heap_->flush()) return raiseHeapIo(true, "values of the table");
  return true;
}

bool LxmArea::valuesReachedFile(const uint8_t* record) {
  if (!NtxArea::valuesReachedFile(record)) return false;
  if (!heap_) return true;
  for (const FieldDesc& f : fields())
    if (f.type == 'V' && !heap_->reachedFile(VarRef::decode(record + f.offset))) return false;
  return true;
}

std::vector<DbFile*> LxmArea::dataFiles() {
  std::vector<DbFile*> files = NtxArea::dataFiles();
  if (heap_) files.push_back(&heap_->file());
  return files;
}

bool LxmArea::freePendingSlots() {
  std::vector<VarHeap::SlotExtent> slots;
  slots.swap(pendingFrees_);
  if (!heap_ || slots.empty()) return true;
  // Marks of slots that lie end to end go in one write; nobody else writes
  // the heap's slots while the table is this area's alone or its file lock
  // is held, so marks close together go in one write then too.
  if (!heap_->markFree(std::move(slots), !isShared() || fileLocked()))
    return raiseHeapIo(true, "the mark of a freed slot");
  return true;
}

bool LxmArea::flush() {
  if (!NtxArea::flush()) return false;
  if (!freePendingSlots() || !writeReferencedData()) return false;
  if (heap_ && dirty_ && xb::sets().hardCommit) heap_->file().sync();
  return true;
}

bool LxmArea::unlock(uint32_t rec) {
  if (!NtxArea::unlock(rec)) return false;
  return rec != 0 || !isShared() || freePendingSlots();
}

bool LxmArea::close() {
  // The heap goes however the closing ends, but only after the records: a
  // record reaches the file only after the slots it names, so a heap that
  // cannot take its waiting slots keeps the records back.
  struct Release {
    LxmArea& area;
    ~Release() { area.releaseHeap(); }
  } release{*this};
  bool ok = true;
  try {
    ok = flush();
  } catch (...) {
    NtxArea::close();
    throw;
  }
  bool closed = NtxArea::close();
  return ok && closed;
}

void LxmArea::releaseHeap() {
  heap_.reset();
  codePage_.reset();
  types_.clear();
  heapName_.clear();
  cargo_ = Item();
  pendingFrees_.clear();
  lastRead_ = ReadValue();
  slotStarts_.clear();
  slotStartsHeld_ = false;
  visitEpoch_.reset();
  visitsTakingSlotStarts_ = kVisitsTakingSlotStarts;
}

Item LxmArea::info(int code, const Item& value) {
  switch (code) {
    case DBI_LXM_CARGO:
      if (!value.isNil()) {
        cargo_ = value;
        return value;
      }
      return cargo_;
    case DBI_LXM_DIRTY: return Item::logical(dirty_);
    case DBI_LXM_OLDVAR: return Item::logical(heap_ && heap_->oldFormat());
    case DBI_LXM_VARHANDLE:
      // Whoever asks reads the file itself: the slots waiting reach it.
      if (heap_ && !heap_->flush()) raiseHeapIo(true, "values of the table");
      return Item::integer(heap_ ? heap_->file().fd() : -1);
    case DBI_LXM_VARNAME: return Item::string(heapName_);
    case DBI_LXM_RESERVED: return Item::logical(false);
    default: return NtxArea::info(code, value);
  }
}

bool LxmArea::transRec(TransInfo& ti) {
  // Whole records would carry references into this table's heap: copies
  // move values field by field, so each V value is written anew into the
  // destination's own heap. Text in another code page is converted as it
  // is read, so it is copied field by field too.
  if (heap_ || codePage_) ti.flags &= ~DBTF_PUTREC;
  return NtxArea::transRec(ti);
}

}  // namespace lexmere::db
