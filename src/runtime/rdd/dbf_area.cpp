#include "runtime/rdd/dbf_area.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/dbt_memo.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/field_names.h"
#include "runtime/rdd/fpt_memo.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/table_hold.h"
#include "runtime/rtl/dates.h"

namespace xb::rdd {

namespace {

constexpr size_t kCacheBytes = 64 * 1024;
// What one read of a record costs about as much as.
constexpr size_t kPageBytes = 4096;

bool knownVersion(uint8_t v) {
  int low = v & 0x07;
  return low == 3 || low == 4 || low == 5 || v == 0x30 || v == 0x31 || v == 0x32;
}

std::string fieldLabel(const FieldDesc& f) { return "field " + f.name; }

std::string typeLabel(char t) {
  if (t >= 0x20 && t < 0x7F) return std::string("'") + t + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned char>(t));
  return buf;
}

void today(int& y, int& m, int& d) {
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  y = tmv.tm_year + 1900;
  m = tmv.tm_mon + 1;
  d = tmv.tm_mday;
}

ReplacedFilesSettler replacedFilesSettler = nullptr;

}  // namespace

void setReplacedFilesSettler(ReplacedFilesSettler settler) { replacedFilesSettler = settler; }

bool DbfArea::settleReplacedFiles() {
  std::string problem;
  if (!replacedFilesSettler || replacedFilesSettler(path_, &problem)) return true;
  raise(EG_OPEN, EDBF_OPEN_DBF, problem, path_);
  return false;
}

DbfArea::~DbfArea() {
  // An area dropped without close() (an error unwound its opening) only
  // releases its files; close() is where changes are written.
}

// ---------------------------------------------------------------- fields --

bool DbfArea::addField(FieldDesc& f) {
  // A bad structure given to create() is the caller's argument error; one
  // read from a file is a damaged table.
  int code = creating_ ? EG_ARG : EG_CORRUPTION;
  int sub = creating_ ? EDBF_CREATE_DBF : EDBF_CORRUPT;
  auto bad = [&](const std::string& why) {
    raise(code, sub, fieldLabel(f) + " " + why);
    return false;
  };
  if (f.name.empty()) {
    raise(code, sub, "field " + std::to_string(fields_.size() + 1) + " has no name");
    return false;
  }
  if (f.len == 0) return bad("has length 0");
  switch (f.type) {
    case 'C':
      f.size = f.len;
      f.dec = 0;
      break;
    case 'N':
    case 'F':
      if (f.len > 32) return bad("is " + std::to_string(f.len) + " wide; numbers have at most 32 digits");
      if (f.dec > 0 && f.dec >= f.len) return bad("has more decimals than its width");
      f.size = f.len;
      break;
    case 'D':
      if (f.len != 8) return bad("is a date of width " + std::to_string(f.len) + "; dates are 8 wide");
      f.size = 8;
      f.dec = 0;
      break;
    case 'L':
      if (f.len != 1) return bad("is a logical of width " + std::to_string(f.len) + "; logicals are 1 wide");
      f.size = 1;
      f.dec = 0;
      break;
    case 'M':
    case 0x1C:
      if (f.len != 4 && f.len != 10) return bad("is a memo of width " + std::to_string(f.len) + " (4 or 10)");
      f.size = f.len;
      f.dec = 0;
      f.unicode = f.type == 0x1C;
      hasMemo_ = true;
      break;
    case 'I':
      if (f.len > 8) return bad("is a binary integer of width " + std::to_string(f.len) + " (1 to 8)");
      f.size = f.len;
      break;
    case 0x1A:
      if (f.len > 32767) return bad("is too wide");
      f.size = static_cast<uint32_t>(f.len) * 2;
      f.dec = 0;
      f.unicode = true;
      break;
    case 'V':
      // A field that a driver built on this one keeps elsewhere: the record
      // holds its reference.
      f.size = f.len;
      hasMemo_ = true;
      break;
    default:
      return bad("has the type " + typeLabel(f.type) + ", which this driver does not read");
  }
  uint32_t offset = 1;
  for (const FieldDesc& g : fields_) offset += g.size;
  f.offset = offset;
  fields_.push_back(f);
  return true;
}

// ---------------------------------------------------------------- header --

bool DbfArea::readDBHeader() {
  auto corrupt = [&](const std::string& why) {
    raise(EG_CORRUPTION, EDBF_CORRUPT, why);
    return false;
  };
  uint8_t h32[32];
  const bool headerRead = file_->readAt(0, h32, 32);
  // The size is taken after the header: a process appending to a shared
  // table writes each record before the count that includes it, so a count
  // read first is always backed by the file's bytes.
  int64_t fileSize = file_->size();
  if (fileSize < 0) return ioFailed(false, "the table's size");
  if (fileSize < 32 || !headerRead)
    return corrupt("the file is " + std::to_string(fileSize) + " bytes long, shorter than a table header");
  if (!knownVersion(h32[0])) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", h32[0]);
    return corrupt(std::string("the version byte ") + buf + " is not one of a DBF table");
  }
  uint32_t count = codec::le32(h32 + 4);
  uint16_t hlen = codec::le16(h32 + 8);
  uint16_t rlen = codec::le16(h32 + 10);
  if (hlen < 33) return corrupt("the header length " + std::to_string(hlen) + " is too small");
  if (static_cast<int64_t>(hlen) > fileSize)
    return corrupt("the header length " + std::to_string(hlen) + " is larger than the file (" +
                   std::to_string(fileSize) + " bytes)");
  std::vector<uint8_t> hdr(hlen);
  if (!file_->readAt(0, hdr.data(), hlen)) return ioFailed(false, "the table header");
  fields_.clear();
  hasMemo_ = false;
  size_t pos = 32;
  bool terminated = false;
  while (pos < hlen) {
    if (hdr[pos] == 0x0D) {
      terminated = true;
      break;
    }
    if (pos + 32 > hlen) break;
    const uint8_t* d = &hdr[pos];
    FieldDesc f;
    size_t n = 0;
    while (n < 11 && d[n]) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    for (char& c : f.name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    f.type = static_cast<char>(d[11]);
    if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 32);
    f.len = d[16];
    f.dec = d[17];
    if (f.type == 'C') {
      f.len = static_cast<uint16_t>(d[16] | (d[17] << 8));
      f.dec = 0;
    } else if (f.type == 0x1A) {
      uint16_t width = static_cast<uint16_t>(d[16] | (d[17] << 8));
      if (width % 2) {
        raise(EG_CORRUPTION, EDBF_CORRUPT, "field " + f.name + " is a Unicode field of odd width " + std::to_string(width));
        return false;
      }
      f.len = width / 2;
      f.dec = 0;
    } else if (f.type == 'M' || f.type == 0x1C) {
      f.len = static_cast<uint16_t>(d[16] | (d[17] << 8));
      f.dec = 0;
    }
    if (!addField(f)) return false;
    pos += 32;
  }
  if (!terminated)
    return corrupt("the field descriptors are not ended by 0x0D within the header's " + std::to_string(hlen) +
                   " bytes");
  if (fields_.empty()) return corrupt("the table has no fields");
  uint32_t sum = 1;
  for (const FieldDesc& f : fields_) sum += f.size;
  if (sum != rlen)
    return corrupt("the record length " + std::to_string(rlen) + " disagrees with the fields, which need " +
                   std::to_string(sum));
  uint64_t room = static_cast<uint64_t>(fileSize) - hlen;
  if (static_cast<uint64_t>(count) * rlen > room)
    return corrupt("the header counts " + std::to_string(count) + " records but the file holds " +
                   std::to_string(room / rlen) + " whole records");
  // A header length a few bytes off would shift every record, and a write
  // would spoil the next one: the header ends in its terminator or NUL
  // padding, and records start with a deletion flag.
  auto lengthOff = [&](const std::string& why) {
    return corrupt("the header length " + std::to_string(hlen) + " does not fit the table: " + why);
  };
  if (hdr[hlen - 1] != 0x0D && hdr[hlen - 1] != 0x00)
    return lengthOff("its last byte is neither the descriptors' end 0x0D nor padding");
  for (uint32_t r : {uint32_t{1}, count}) {
    if (count == 0) break;
    uint8_t flag = 0;
    if (!file_->readAt(hlen + static_cast<uint64_t>(r - 1) * rlen, &flag, 1)) return ioFailed(false, "a record");
    if (flag != ' ' && flag != '*')
      return lengthOff("record " + std::to_string(r) + " does not start with a deletion flag");
  }
  version_ = hdr[0];
  recCount_ = count;
  diskCount_ = count;
  headerLen_ = hlen;
  recordLen_ = rlen;
  blank_ = blankRecord(fields_, rlen);
  record_ = blank_;
  dropCache();
  return true;
}

std::vector<uint8_t> DbfArea::blankRecord(const std::vector<FieldDesc>& fields, size_t recordLength) {
  std::vector<uint8_t> rec(recordLength, ' ');
  for (const FieldDesc& f : fields) {
    if (f.offset + f.size > recordLength) continue;
    uint8_t* p = rec.data() + f.offset;
    bool binary = f.type == 'I' || ((f.type == 'M' || f.type == 0x1C) && f.size == 4);
    if (binary) {
      std::fill(p, p + f.size, 0);
    } else if (f.type == 0x1A) {
      for (uint32_t i = 0; i + 1 < f.size; i += 2) p[i + 1] = 0;
    }
  }
  return rec;
}

bool DbfArea::writeDBHeader() {
  if (readOnly_) return true;
  uint8_t h[8];
  int y, m, d;
  today(y, m, d);
  h[0] = version_;
  h[1] = static_cast<uint8_t>(y - 1900);
  h[2] = static_cast<uint8_t>(m);
  h[3] = static_cast<uint8_t>(d);
  codec::putLe32(h + 4, recCount_);
  // A shared table's count is written only by appends, under the append
  // lock: another process may have added records since ours was read.
  size_t n = shared_ ? 4 : sizeof h;
  if (!file_->writeAt(0, h, n)) return ioFailed(true, "the table header");
  diskCount_ = recCount_;
  updated_ = false;
  return true;
}

bool DbfArea::writeKeptHeaderBytes(std::string_view bytes, int* osError) {
  if (!file_ || readOnly_ || bytes.size() > 20) {
    *osError = readOnly_ ? EBADF : EINVAL;
    return false;
  }
  // The change count in bytes 24-27 is the writers' own.
  const size_t countFrom = kChangeCountAt - 12;
  const std::string_view before = bytes.substr(0, std::min(bytes.size(), countFrom));
  const std::string_view after = bytes.size() > countFrom + 4 ? bytes.substr(countFrom + 4) : std::string_view();
  if (file_->writeAt(12, before.data(), before.size()) &&
      (after.empty() || file_->writeAt(kChangeCountAt + 4, after.data(), after.size())))
    return true;
  *osError = file_->lastError();
  return false;
}

bool DbfArea::memoWriteFailed() {
  int os = memo_->lastError();
  raise(EG_WRITE, EDBF_WRITE, std::string("cannot write the memo file") + (os ? std::string(" (") + std::strerror(os) + ")" : ""),
        memo_->file().path(), os);
  return false;
}

bool DbfArea::writeWaitingData() { return flushMemo() && writeReferencedData(); }

bool DbfArea::flushMemo() { return !memo_ || memo_->flush() || memoWriteFailed(); }

bool DbfArea::ioFailed(bool write, const std::string& what) {
  int os = file_ ? file_->lastError() : 0;
  std::string detail = (write ? "cannot write " : "cannot read ") + what;
  if (os) detail += std::string(" (") + std::strerror(os) + ")";
  else if (!write) detail += " (the file ends first)";
  raise(write ? EG_WRITE : EG_READ, write ? EDBF_WRITE : EDBF_READ, detail, path_, os, false, true);
  return false;
}

// ----------------------------------------------------------- open/create --

bool DbfArea::openLockedDataFile() {
  for (;;) {
    int os = 0;
    file_ = DbFile::open(path_, readOnly_ ? DbFile::Mode::ReadOnly : DbFile::Mode::ReadWrite, &os);
    if (file_) break;
    Ref<ErrorObj> e = makeError(EG_OPEN, EDBF_OPEN_DBF, {}, {},
                                std::string(genCodeDescription(EG_OPEN)) + ": " + std::strerror(os));
    e->filename = path_;
    e->osCode = os;
    e->canRetry = true;
    e->canDefault = true;
    if (error(e) != ErrorAnswer::Retry) return false;
  }
  for (;;) {
    if (file_->lock(kOpenLockPos, 1, !shared_)) return true;
    Ref<ErrorObj> e = makeError(EG_OPEN, EDBF_OPEN_DBF, {}, {},
                                std::string(genCodeDescription(EG_OPEN)) +
                                    (shared_ ? ": the table is open exclusively elsewhere"
                                             : ": the table is in use elsewhere"));
    e->filename = path_;
    e->osCode = 32;  // the dialect's sharing violation
    e->canRetry = true;
    e->canDefault = true;
    AreaTable::global().netErr = true;
    ErrorAnswer answer;
    try {
      answer = error(e);
    } catch (...) {
      file_.reset();
      throw;
    }
    if (answer != ErrorAnswer::Retry) {
      file_.reset();
      return false;
    }
    AreaTable::global().netErr = false;
  }
}

bool DbfArea::open(const OpenInfo& oi) {
  path_ = findExisting(withDefaultExtension(normalisePath(oi.path), driver().tableExt));
  shared_ = oi.shared;
  readOnly_ = oi.readOnly;
  readOnlyWhy_.clear();
  // The lock may be granted long after the file was opened (an open
  // retried while another process packed the table): by then the name may
  // belong to the table's new file and the file held be its backup, so
  // the name is opened again until the file locked is the one it names.
  do {
    if (!openLockedDataFile()) return false;
    if (!settleReplacedFiles()) {
      file_.reset();
      return false;
    }
  } while (!file_->namedBy(path_));
  writeBack_ = !shared_;
  // Records are read through a map of the file. A map shows what the file
  // holds now, as a read call would, so a shared table's record read under
  // its lock is as fresh from the map, and costs no call; a shared table's
  // map follows the file as others add records.
  file_->mapForReading(shared_);
  if (!readDBHeader()) {
    file_.reset();
    return false;
  }
  if (!readOnly_) cutUncountedTail();
  if (hasMemo_ && !openMemFile()) {
    file_.reset();
    return false;
  }
  return goTop();
}

int DbfArea::memoTypeForCreate() const {
  for (const FieldDesc& f : fields_)
    if (f.type == 0x1C) return DB_MEMO_FPT;
  return driver().memoType;
}

std::string DbfArea::memoPath(int type) const {
  return replaceExtension(path_, type == DB_MEMO_FPT ? ".fpt" : ".dbt");
}

bool DbfArea::create(const CreateInfo& ci) {
  path_ = withDefaultExtension(normalisePath(ci.path), driver().tableExt);
  shared_ = false;
  readOnly_ = false;
  readOnlyWhy_.clear();
  fields_.clear();
  hasMemo_ = false;
  // Field names: trimmed, upper case, at most 10 bytes.
  std::vector<FieldSpec> structure = ci.fields;
  for (FieldSpec& s : structure) {
    std::string n = s.name;
    size_t b = 0, e = n.size();
    while (b < e && n[b] == ' ') ++b;
    while (e > b && n[e - 1] == ' ') --e;
    n = n.substr(b, std::min<size_t>(e - b, 10));
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    s.name = n;
    // Fixed widths of the types that have one.
    char t = s.type.empty() ? 'C' : s.type[0];
    if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 32);
    if (t == 'D') s.len = 8;
    if (t == 'L') s.len = 1;
    if (t == 'M' || t == 0x1C) s.len = s.len == 4 ? 4 : 10;
  }
  if (structure.empty()) {
    raise(EG_ARG, EDBF_CREATE_DBF, "a table needs at least one field", path_);
    return false;
  }
  // Two fields of one name: the second could never be reached by its name.
  std::vector<std::string> names;
  for (const FieldSpec& f : structure) names.push_back(f.name);
  if (const std::string twice = repeatedFieldName(names); !twice.empty()) {
    raise(EG_ARG, EDBF_CREATE_DBF, "two fields are named " + twice, path_);
    return false;
  }
  creating_ = true;
  bool declared = createFields(structure);
  creating_ = false;
  if (!declared) return false;
  memoType_ = hasMemo_ ? memoTypeForCreate() : DB_MEMO_NONE;
  size_t nf = fields_.size();
  if (32 + 32 * nf + 2 > 65535) {
    raise(EG_LIMIT, EDBF_LIMIT, "too many fields for one table", path_);
    return false;
  }
  uint32_t rlen = 1;
  for (const FieldDesc& f : fields_) rlen += f.size;
  if (rlen > 65535) {
    raise(EG_LIMIT, EDBF_LIMIT, "the record would be longer than 65535 bytes", path_);
    return false;
  }
  uint16_t hlen = static_cast<uint16_t>(32 + 32 * nf + 2);
  std::vector<uint8_t> hdr(static_cast<size_t>(hlen) + 1, 0);
  int y, m, d;
  today(y, m, d);
  hdr[0] = !hasMemo_ ? 0x03 : (memoType_ == DB_MEMO_FPT ? 0xF5 : 0x83);
  hdr[1] = static_cast<uint8_t>(y - 1900);
  hdr[2] = static_cast<uint8_t>(m);
  hdr[3] = static_cast<uint8_t>(d);
  codec::putLe16(&hdr[8], hlen);
  codec::putLe16(&hdr[10], rlen);
  for (size_t i = 0; i < nf; ++i) {
    const FieldDesc& f = fields_[i];
    uint8_t* p = &hdr[32 + 32 * i];
    std::memcpy(p, f.name.data(), std::min<size_t>(f.name.size(), 10));
    p[11] = static_cast<uint8_t>(f.type);
    if (f.type == 'C' || f.type == 'M' || f.type == 0x1C) {
      codec::putLe16(p + 16, f.len);
    } else if (f.type == 0x1A) {
      codec::putLe16(p + 16, f.size);
    } else {
      p[16] = static_cast<uint8_t>(f.len);
      p[17] = static_cast<uint8_t>(f.dec);
    }
  }
  hdr[32 + 32 * nf] = 0x0D;
  hdr[hlen] = 0x1A;
  // A table of that name that another open has goes on being used there:
  // it is not replaced under it. Held, it stays out of reach of new opens
  // until the new files are in its place.
  TableHold alone(path_);
  while (alone.refused()) {
    if (raise(EG_CREATE, EDBF_CREATE_DBF, tableInUseText(alone.path()), path_, 32, true) != ErrorAnswer::Retry)
      return false;
    alone = TableHold(path_);
  }
  for (;;) {
    int os = 0;
    auto tmp = DbFile::createTemp(path_, &os);
    bool ok = tmp && tmp->writeAt(0, hdr.data(), hdr.size()) && tmp->lock(kOpenLockPos, 1, true) && tmp->commit();
    if (ok) {
      file_ = std::move(tmp);
      break;
    }
    if (tmp) os = tmp->lastError();
    Ref<ErrorObj> e = makeError(EG_CREATE, EDBF_CREATE_DBF, {}, {},
                                std::string(genCodeDescription(EG_CREATE)) + ": " + std::strerror(os));
    e->filename = path_;
    e->osCode = os;
    e->canRetry = true;
    e->canDefault = true;
    if (error(e) != ErrorAnswer::Retry) return false;
  }
  writeBack_ = true;
  if (!readDBHeader()) return false;
  if (hasMemo_ && !createMemFile()) return false;
  return goTop();
}

bool DbfArea::createMemFile() {
  bool needsMemoFile = false;
  for (const FieldDesc& f : fields_)
    if (f.type == 'M' || f.type == 0x1C) needsMemoFile = true;
  if (!needsMemoFile) return true;
  if (memoType_ == DB_MEMO_NONE) memoType_ = memoTypeForCreate();
  std::string mp = memoPath(memoType_);
  int bs = driver().memoBlockSize > 0 ? driver().memoBlockSize : 64;
  if (sets().memoBlockSize > 0) bs = sets().memoBlockSize;
  for (;;) {
    int os = 0;
    auto tmp = DbFile::createTemp(mp, &os);
    bool ok = tmp &&
              (memoType_ == DB_MEMO_FPT ? FptMemo::initialise(*tmp, bs) : DbtMemo::initialise(*tmp)) &&
              tmp->commit();
    if (ok) {
      if (memoType_ == DB_MEMO_FPT)
        memo_ = std::make_unique<FptMemo>(std::move(tmp), false, bs);
      else
        memo_ = std::make_unique<DbtMemo>(std::move(tmp), false);
      // The new table is open exclusively.
      memo_->keepAppendsInMemory();
      return true;
    }
    if (tmp) os = tmp->lastError();
    Ref<ErrorObj> e = makeError(EG_CREATE, EDBF_CREATE_MEMO, {}, {},
                                std::string(genCodeDescription(EG_CREATE)) + ": " + std::strerror(os));
    e->filename = mp;
    e->osCode = os;
    e->canRetry = true;
    e->canDefault = true;
    if (error(e) != ErrorAnswer::Retry) return false;
  }
}

bool DbfArea::openMemFile() {
  bool needsMemoFile = false;
  bool narrow = false;
  for (const FieldDesc& f : fields_)
    if (f.type == 'M' || f.type == 0x1C) {
      needsMemoFile = true;
      if (f.size == 4) narrow = true;
    }
  if (!needsMemoFile || memo_) return true;
  // The version byte names the memo kind; a plain version falls back to the
  // width of the memo fields and the file that exists.
  if (version_ == 0x83 || version_ == 0x8B || version_ == 0xCB)
    memoType_ = DB_MEMO_DBT;
  else if (version_ == 0xF5 || version_ == 0x30 || version_ == 0x31 || version_ == 0x32)
    memoType_ = DB_MEMO_FPT;
  else if (fileExists(findExisting(memoPath(DB_MEMO_FPT))) && !fileExists(findExisting(memoPath(DB_MEMO_DBT))))
    memoType_ = DB_MEMO_FPT;
  else
    memoType_ = narrow ? DB_MEMO_FPT : DB_MEMO_DBT;
  std::string mp = findExisting(memoPath(memoType_));
  for (;;) {
    int os = 0;
    std::string bad;
    if (memoType_ == DB_MEMO_FPT)
      memo_ = FptMemo::open(mp, readOnly_, shared_, &os, &bad);
    else
      memo_ = DbtMemo::open(mp, readOnly_, shared_, &os);
    // Opened again when its name passed to another file meanwhile.
    if (memo_ && !memo_->file().namedBy(mp)) continue;
    if (memo_) {
      // As the table itself: nothing else changes the memo file of a table
      // open exclusively.
      if (!shared_) {
        memo_->file().mapForReading();
        memo_->keepAppendsInMemory();
      }
      return true;
    }
    if (!bad.empty()) {
      raise(EG_CORRUPTION, EDBF_CORRUPT, bad, mp);
      return false;
    }
    Ref<ErrorObj> e = makeError(EG_OPEN, EDBF_OPEN_MEMO, {}, {},
                                std::string(genCodeDescription(EG_OPEN)) + ": " + std::strerror(os));
    e->filename = mp;
    e->osCode = os;
    e->canRetry = true;
    e->canDefault = true;
    if (error(e) != ErrorAnswer::Retry) return false;
  }
}

bool DbfArea::closeMemFile() {
  memo_.reset();
  return true;
}

bool DbfArea::close() {
  bool ok = true;
  if (file_) {
    // A failing write is reported; the files are closed all the same.
    try {
      ok = flush() && endChanges();
      unlockAll();
    } catch (...) {
      closeMemFile();
      file_.reset();
      changesUnderWay_ = changesHeld_ = false;
      WorkArea::close();
      throw;
    }
  }
  closeMemFile();
  file_.reset();
  changesUnderWay_ = changesHeld_ = false;
  WorkArea::close();
  return ok;
}

// ---------------------------------------------------------- record I/O --

// Holds, for its lifetime, bytes kRecordCopyLockBase + [off, off + n) of
// a shared table's file while its records there are copied: exclusively
// for a write, shared for a read. A copy that crosses no page boundary,
// or one of a table that is not shared, holds nothing. A lock the system
// does not grant leaves the copy as it was without one.
class DbfArea::RecordCopyHold {
 public:
  RecordCopyHold(DbFile& file, bool shared, uint64_t off, size_t n, bool writing) : file_(file), off_(off), n_(n) {
    // Every system's page boundaries lie at multiples of 4 KiB.
    constexpr uint64_t kFilePageBytes = 4096;
    held_ = shared && n > 0 && off / kFilePageBytes != (off + n - 1) / kFilePageBytes &&
            file_.lock(kRecordCopyLockBase + off, n, writing, true);
  }
  ~RecordCopyHold() { release(); }
  // Before an error is raised: its handler may wait for the user.
  void release() {
    if (held_) file_.unlock(kRecordCopyLockBase + off_, n_);
    held_ = false;
  }
  RecordCopyHold(const RecordCopyHold&) = delete;
  RecordCopyHold& operator=(const RecordCopyHold&) = delete;

 private:
  DbFile& file_;
  uint64_t off_;
  size_t n_;
  bool held_;
};

void DbfArea::dropCache() {
  ahead_ = kFirstAhead;
  cacheFirst_ = cacheCount_ = 0;
  dirtyFrom_ = dirtyTo_ = 0;
}

bool DbfArea::flushCache() {
  if (dirtyTo_ <= dirtyFrom_) return true;
  // When the values waiting in memory cannot all be written, the records
  // whose values reached the file are written before the error goes up.
  bool written = false;
  try {
    written = writeWaitingData();
  } catch (...) {
    writeRecordsWhoseValuesReachedFile();
    throw;
  }
  if (!written) {
    writeRecordsWhoseValuesReachedFile();
    return false;
  }
  std::string failed;
  if (!writeCachedRecords(dirtyFrom_, dirtyTo_, &failed)) return ioFailed(true, failed);
  dirtyFrom_ = dirtyTo_ = 0;
  return true;
}

bool DbfArea::writeCachedRecords(uint32_t first, uint32_t end, std::string* failed) {
  uint64_t off = headerLen_ + static_cast<uint64_t>(first - 1) * recordLen_;
  size_t from = static_cast<size_t>(first - cacheFirst_) * recordLen_;
  size_t n = static_cast<size_t>(end - first) * recordLen_;
  if (!writeRecordsAt(off, cache_.data() + from, n)) {
    // A full disk may have taken some of the records: those that reached
    // the file whole are counted.
    int64_t size = file_->size();
    if (size > headerLen_) {
      uint64_t whole = (static_cast<uint64_t>(size) - headerLen_) / recordLen_;
      countRecordsOnDisk(static_cast<uint32_t>(std::min<uint64_t>(whole, end - 1)));
    }
    *failed = "records";
    return false;
  }
  // A shared table's added records are counted in the file as they are
  // added.
  if (!shared_ && !countRecordsOnDisk(end - 1)) {
    *failed = "the table's record count";
    return false;
  }
  return true;
}

void DbfArea::writeRecordsWhoseValuesReachedFile() {
  uint32_t waitFrom = 0, waitTo = 0;  // the records kept waiting
  uint32_t run = 0;                   // the first record of a run to write, 0: none
  bool addedWait = false;
  for (uint32_t r = dirtyFrom_; r <= dirtyTo_; ++r) {
    bool writable = false;
    if (r < dirtyTo_) {
      bool added = r > diskCount_;
      writable = !(added && addedWait) &&
                 valuesReachedFile(cache_.data() + static_cast<size_t>(r - cacheFirst_) * recordLen_);
      if (added && !writable) addedWait = true;
    }
    if (writable) {
      if (!run) run = r;
      continue;
    }
    std::string failed;
    if (run && !writeCachedRecords(run, r, &failed)) {
      // The file takes nothing more: what was not written waits.
      if (!waitFrom) waitFrom = run;
      waitTo = dirtyTo_;
      break;
    }
    run = 0;
    if (r < dirtyTo_) {
      if (!waitFrom) waitFrom = r;
      waitTo = r + 1;
    }
  }
  dirtyFrom_ = waitFrom;
  dirtyTo_ = waitTo;
}

bool DbfArea::valuesReachedFile(const uint8_t* record) {
  if (!memo_) return true;
  for (const FieldDesc& f : fields_)
    if ((f.type == 'M' || f.type == 0x1C) && !memo_->reachedFile(memoBlockIn(record, f).value_or(0))) return false;
  return true;
}

bool DbfArea::countRecordsOnDisk(uint32_t onDisk) {
  // Added records count from the moment they reach the file, so that a
  // process killed before close() leaves them counted; the next append
  // would otherwise write over them.
  if (onDisk <= diskCount_) return true;
  uint8_t b[4];
  codec::putLe32(b, onDisk);
  if (!file_->writeAt(4, b, 4)) return false;
  diskCount_ = onDisk;
  return true;
}

bool DbfArea::readRecord(uint32_t rec, uint8_t* out) {
  // A walk step: the next or the previous record of the one read last.
  bool walking = lastRead_ && (rec == lastRead_ + 1 || rec + 1 == lastRead_);
  bool cached = cacheCount_ && rec >= cacheFirst_ && rec < cacheFirst_ + cacheCount_;
  if (cached && (writesBack(rec) || walking)) {
    std::memcpy(out, cache_.data() + static_cast<size_t>(rec - cacheFirst_) * recordLen_, recordLen_);
    lastRead_ = rec;
    return true;
  }
  if (!flushCache()) return false;
  uint32_t per = static_cast<uint32_t>(std::max<size_t>(1, kCacheBytes / recordLen_));
  // Read ahead only when walking: a jump reads the one record.
  uint32_t first = rec;
  uint32_t count = 1;
  uint32_t ahead = std::min(ahead_, per);
  if (rec == lastRead_) {
    // The record read again (under a new lock, DBSKIP(0), DBGOTO of itself):
    // the records after it that fit in a page come fresh with it, for the
    // walk that usually goes on from there.
    uint32_t page = static_cast<uint32_t>(std::max<size_t>(1, kPageBytes / recordLen_));
    count = std::min<uint32_t>(std::min(kFirstAhead, page), recCount_ - rec + 1);
  } else if (walking && rec == lastRead_ + 1) {
    count = std::min<uint32_t>(ahead, recCount_ - rec + 1);
    ahead_ = std::min(ahead * 2, per);
  } else if (walking) {
    first = rec > ahead ? rec - ahead + 1 : 1;
    count = rec - first + 1;
    ahead_ = std::min(ahead * 2, per);
  } else {
    ahead_ = kFirstAhead;
  }
  cache_.resize(static_cast<size_t>(per) * recordLen_);
  uint64_t boff = headerLen_ + static_cast<uint64_t>(first - 1) * recordLen_;
  const size_t bytes = static_cast<size_t>(count) * recordLen_;
  // Records that met the file's end, while the file holds them again when
  // asked, were read while another program had cut the file and not yet
  // put it back: they are read again (and taken as they then are).
  constexpr int kReadsOfRestoredEnd = 8;
  bool whole = false;
  const uint32_t wanted = count;
  RecordCopyHold hold(*file_, shared_ && !fileLocked_, boff, bytes, false);
  for (int attempt = 1;; ++attempt) {
    count = wanted;
    whole = file_->readAt(boff, cache_.data(), bytes);
    if (!whole && file_->lastError()) {
      dropCache();
      hold.release();
      return ioFailed(false, "record " + std::to_string(rec));
    }
    bool restored = false;
    if (whole) count = recordsBeforeCut(boff, count, restored);
    else restored = static_cast<uint64_t>(std::max<int64_t>(file_->sizeOnDisk(), 0)) >= boff + bytes;
    if (!restored || attempt == kReadsOfRestoredEnd) break;
  }
  if (!whole || rec >= first + count) {
    dropCache();
    hold.release();
    raise(EG_CORRUPTION, EDBF_CORRUPT, "record " + std::to_string(rec) + " lies past the end of the file");
    return false;
  }
  if (shared_ && !fileLocked_ && !settleRecords(boff, count, hold)) {
    dropCache();
    return false;
  }
  cacheFirst_ = first;
  cacheCount_ = count;
  std::memcpy(out, cache_.data() + static_cast<size_t>(rec - first) * recordLen_, recordLen_);
  lastRead_ = rec;
  return true;
}

bool DbfArea::settleRecords(uint64_t off, uint32_t count, RecordCopyHold& hold) {
  // A reader takes no lock, and the system copies a record another process
  // writes meanwhile byte by byte: a copy taken during the write holds the
  // start of one value and the end of the other. Each record is read again
  // until two reads agree (a write within a page takes an instant: the
  // second read almost always agrees; `hold` keeps out the writes of
  // records that cross a page boundary).
  constexpr int kReadsOfChangingRecord = 64;
  const size_t bytes = static_cast<size_t>(count) * recordLen_;
  check_.resize(bytes);
  auto failed = [&](const std::string& what) {
    hold.release();
    return ioFailed(false, what);
  };
  if (!file_->readAt(off, check_.data(), bytes)) return failed("records read again");
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* read = cache_.data() + static_cast<size_t>(i) * recordLen_;
    uint8_t* again = check_.data() + static_cast<size_t>(i) * recordLen_;
    for (int reads = 2; std::memcmp(read, again, recordLen_) != 0; ++reads) {
      if (reads == kReadsOfChangingRecord) {
        hold.release();
        raise(EG_READ, EDBF_READ,
              "record " + std::to_string((off - headerLen_) / recordLen_ + 1 + i) +
                  " was being written every time it was read",
              path_);
        return false;
      }
      std::memcpy(read, again, recordLen_);
      if (!file_->readAt(off + static_cast<uint64_t>(i) * recordLen_, again, recordLen_))
        return failed("a record read again");
    }
  }
  return true;
}

bool DbfArea::othersMayHaveWrittenCurrent() const {
  return shared_ && !hot_ && !eof_ && recNo_ >= 1 && recNo_ <= recCount_ && !fileLocked_ && !inRun(recNo_) &&
         std::find(locks_.begin(), locks_.end(), recNo_) == locks_.end();
}

bool DbfArea::readCurrentAgain() {
  ++readEpoch_;
  if (!flushCache()) return false;
  dropCache();
  return readRecord(recNo_, record_.data());
}

uint32_t DbfArea::recordsBeforeCut(uint64_t off, uint32_t count, bool& restored) {
  restored = false;
  if (!file_->lastReadMapped()) return count;
  // Past a cut every byte reads as zero: a deletion flag, or the byte
  // after the block (the next record's flag or the end-of-file mark).
  const uint64_t end = off + uint64_t{count} * recordLen_;
  uint8_t after = 0;
  const bool markRead = file_->readSome(end, &after, 1) == 1;
  bool zeros = markRead && after == 0;
  for (uint32_t i = 0; i < count && !zeros; ++i) {
    uint8_t flag = cache_[static_cast<size_t>(i) * recordLen_];
    zeros = flag != ' ' && flag != '*';
  }
  if (markRead && !zeros) return count;
  int64_t now = file_->sizeOnDisk();
  if (now < 0) return count;
  if (static_cast<uint64_t>(now) >= end) {
    // Zeros that the file holds whole: it was cut and put back since the
    // read (or it is damaged there), and the caller reads the block again.
    restored = zeros;
    return count;
  }
  return static_cast<uint64_t>(now) <= off ? 0 : static_cast<uint32_t>((static_cast<uint64_t>(now) - off) / recordLen_);
}

bool DbfArea::writeRecordsAt(uint64_t off, const uint8_t* data, size_t n) {
  RecordCopyHold hold(*file_, shared_, off, n, true);
  return file_->writeAt(off, data, n);
}

bool DbfArea::writeRecord(uint32_t rec, const uint8_t* data) {
  if (!writesBack(rec)) {
    // Straight to the file, where other processes see it; a copy read
    // ahead is kept up to date (records of a run held that wait in the
    // block go first: the block may be dropped below).
    if (!flushCache() || !writeWaitingData()) return false;
    uint8_t* copy = nullptr;
    if (cacheCount_ && rec >= cacheFirst_ && rec < cacheFirst_ + cacheCount_)
      copy = cache_.data() + static_cast<size_t>(rec - cacheFirst_) * recordLen_;
    // The copy in the block was read after the record's lock was taken (a
    // lock drops the block), and only the lock's holder writes the record:
    // a record that comes back as it was read is what the file holds.
    if (copy && recordWritable(rec) && std::memcmp(copy, data, recordLen_) == 0) return true;
    if (!beginChanges()) return false;
    uint64_t off = headerLen_ + static_cast<uint64_t>(rec - 1) * recordLen_;
    if (!writeRecordsAt(off, data, recordLen_)) {
      // Part of the record may have reached the file: the copy no longer
      // says what it holds.
      dropCache();
      return ioFailed(true, "record " + std::to_string(rec));
    }
    if (copy) std::memcpy(copy, data, recordLen_);
    return true;
  }
  if (!beginChanges()) return false;
  uint32_t per = recordsPerCache();
  bool inCache = cacheCount_ && rec >= cacheFirst_ && rec < cacheFirst_ + cacheCount_;
  bool extends = cacheCount_ && rec == cacheFirst_ + cacheCount_ && cacheCount_ < per;
  if (!inCache && !extends) {
    if (!flushCache()) return false;
    cache_.resize(static_cast<size_t>(per) * recordLen_);
    cacheFirst_ = rec;
    cacheCount_ = 0;
    extends = true;
  }
  if (extends) ++cacheCount_;
  std::memcpy(cache_.data() + static_cast<size_t>(rec - cacheFirst_) * recordLen_, data, recordLen_);
  if (dirtyTo_ == dirtyFrom_) {
    dirtyFrom_ = rec;
    dirtyTo_ = rec + 1;
  } else {
    dirtyFrom_ = std::min(dirtyFrom_, rec);
    dirtyTo_ = std::max(dirtyTo_, rec + 1);
  }
  return true;
}

uint32_t DbfArea::recordsPerCache() const {
  return static_cast<uint32_t>(std::max<size_t>(1, kCacheBytes / recordLen_));
}

bool DbfArea::blankRecordsAt(uint64_t off, uint64_t bytes) {
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(bytes, 64 * recordLen_)));
  for (uint64_t done = 0; done < bytes;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(bytes - done, chunk.size()));
    if (!file_->readAt(off + done, chunk.data(), n)) return false;
    for (size_t i = 0; i < n; ++i) {
      bool endMark = done + i + 1 == bytes && chunk[i] == 0x1A;
      if (chunk[i] != blank_[static_cast<size_t>((done + i) % recordLen_)] && !endMark) return false;
    }
    done += n;
  }
  return true;
}

void DbfArea::cutUncountedTail() {
  uint64_t counted = headerLen_ + static_cast<uint64_t>(recCount_) * recordLen_;
  int64_t size = file_->size();
  if (size < 0 || static_cast<uint64_t>(size) <= counted) return;
  uint8_t last = 0;
  if (static_cast<uint64_t>(size) == counted + 1 && file_->readAt(counted, &last, 1) && last == 0x1A) return;
  if (shared_ && !file_->lock(kLockBase, 1, true)) return;
  uint8_t b[4];
  if (file_->readAt(4, b, 4)) {
    recCount_ = std::max(recCount_, codec::le32(b));
    diskCount_ = recCount_;
    size = file_->size();
    uint64_t end = headerLen_ + static_cast<uint64_t>(recCount_) * recordLen_;
    if (size > 0 && static_cast<uint64_t>(size) > end) {
      keptPastCount_ = recordsKeptPast(end, static_cast<uint64_t>(size));
      if (keptPastCount_)
        warn("WARNING: " + path_ + ": records " + std::to_string(recCount_ + 1) + "-" +
             std::to_string(recCount_ + keptPastCount_) + " lie past the " + std::to_string(recCount_) +
             " records its header counts and hold values (written by another program?): they are left in "
             "the file, and a record added goes after them");
      const uint64_t keep = end + static_cast<uint64_t>(keptPastCount_) * recordLen_;
      const uint64_t past = static_cast<uint64_t>(size) - keep;
      bool onlyMark = past == 1 && file_->readAt(keep, &last, 1) && last == 0x1A;
      uint8_t eofMark = 0x1A;
      if (past > 0 && !onlyMark && file_->truncate(keep)) file_->writeAt(keep, &eofMark, 1);
    }
  }
  if (shared_) file_->unlock(kLockBase, 1);
}

uint32_t DbfArea::recordsKeptPast(uint64_t end, uint64_t size) {
  const uint64_t whole = std::min<uint64_t>((size - end) / recordLen_, UINT32_MAX - recCount_);
  for (uint64_t i = whole; i > 0; --i)
    if (!blankRecordsAt(end + (i - 1) * recordLen_, recordLen_)) return static_cast<uint32_t>(i);
  return 0;
}

void DbfArea::warn(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

bool DbfArea::writeEof() {
  uint8_t eofMark = 0x1A;
  uint64_t off = headerLen_ + static_cast<uint64_t>(recCount_) * recordLen_;
  if (!file_->writeAt(off, &eofMark, 1)) return ioFailed(true, "the end-of-file mark");
  eofDirty_ = false;
  return true;
}

uint32_t DbfArea::recCount() {
  if (file_ && shared_ && !fileLocked_) {
    uint8_t b[4];
    if (file_->readAt(4, b, 4)) {
      uint32_t n = codec::le32(b);
      // Another process may have added records; a smaller count than ours
      // is not believed (ours are written already).
      if (n > recCount_) {
        recCount_ = diskCount_ = n;
        // Records of a run held that wait in the block are kept when they
        // cannot be written (the error is raised).
        if (flushCache()) dropCache();
      }
    }
  }
  return recCount_;
}

// ------------------------------------------------------------ movement --

bool DbfArea::goTo(uint32_t rec) {
  ++readEpoch_;
  if (!file_) return false;
  if (!goCold()) return false;
  found_ = false;
  uint32_t n = recCount_;
  if (rec > n) n = recCount();
  if (rec >= 1 && rec <= n) {
    if (!readRecord(rec, record_.data())) {
      recNo_ = n + 1;
      record_ = blank_;
      bof_ = eof_ = true;
      return false;
    }
    recNo_ = rec;
    bof_ = eof_ = false;
  } else {
    recNo_ = n + 1;
    record_ = blank_;
    eof_ = true;
    bof_ = n == 0;
  }
  return true;
}

bool DbfArea::goTop() {
  if (!goTo(1)) return false;
  if (!skipFilter(1)) return false;
  if (eof_) bof_ = true;
  return true;
}

bool DbfArea::goBottom() {
  uint32_t n = recCount();
  if (!goTo(n)) return false;
  if (n == 0) return true;
  return skipFilter(-1);
}

bool DbfArea::skipRaw(long n) {
  if (n == 0) {
    if (eof_) return true;
    return goTo(recNo_);
  }
  long target = static_cast<long>(recNo_) + n;
  if (target < 1) {
    if (!goTo(1)) return false;
    bof_ = true;
    return true;
  }
  long known = recCount_;
  if (target > known) known = recCount();
  return goTo(static_cast<uint32_t>(std::min<long>(target, known + 1)));
}

// -------------------------------------------------------------- values --

bool DbfArea::recordWritable(uint32_t rec) {
  if (!shared_ || fileLocked_) return true;
  return std::find(locks_.begin(), locks_.end(), rec) != locks_.end();
}

bool DbfArea::refuseWriteReadOnly() {
  raise(EG_READONLY, EDBF_READONLY,
        readOnlyWhy_.empty() ? "the table is open read-only" : "the table is open read-only: " + readOnlyWhy_);
  return false;
}

bool DbfArea::goHot() {
  if (readOnly_) {
    return refuseWriteReadOnly();
  }
  if (!appended_ && !recordWritable(recNo_)) {
    raise(EG_UNLOCKED, EDBF_UNLOCKED, "record " + std::to_string(recNo_) + " is not locked");
    return false;
  }
  hot_ = true;
  return true;
}

bool DbfArea::goCold() {
  if (!hot_) return true;
  hot_ = false;
  const bool appended = appended_;
  appended_ = false;
  if (recNo_ < 1 || recNo_ > recCount_) return true;
  if (appended && shared_ && !unwrittenValues_.empty()) return takeBackAppend();
  updated_ = true;
  return writeRecord(recNo_, record_.data());
}

std::optional<uint32_t> DbfArea::memoBlockIn(const uint8_t* record, const FieldDesc& f) {
  const uint8_t* p = record + f.offset;
  if (f.size == 4) return codec::le32(p);
  // Digits, with blanks or NUL bytes before and after them; blanks alone
  // name no value.
  auto padding = [](uint8_t c) { return c == ' ' || c == 0; };
  uint32_t i = 0;
  while (i < f.size && padding(p[i])) ++i;
  uint64_t v = 0;
  for (; i < f.size && p[i] >= '0' && p[i] <= '9'; ++i) {
    v = v * 10 + (p[i] - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  while (i < f.size && padding(p[i])) ++i;
  if (i < f.size) return std::nullopt;
  return static_cast<uint32_t>(v);
}

void DbfArea::setMemoBlock(const FieldDesc& f, uint32_t block) {
  uint8_t* p = &record_[f.offset];
  if (f.size == 4) {
    codec::putLe32(p, block);
    return;
  }
  std::memset(p, ' ', f.size);
  if (block) {
    std::string s = std::to_string(block);
    if (s.size() <= f.size) std::memcpy(p + f.size - s.size(), s.data(), s.size());
  }
}

Item DbfArea::getValue(int pos) {
  if (pos < 1 || pos > static_cast<int>(fields_.size())) {
    raise(EG_ARG, EDBF_DATATYPE, "there is no field " + std::to_string(pos));
    return Item();
  }
  const FieldDesc& f = fields_[static_cast<size_t>(pos - 1)];
  const char* p = reinterpret_cast<const char*>(&record_[f.offset]);
  switch (f.type) {
    case 'N':
    case 'F': return codec::parseNumber(std::string_view(p, f.size), f.len, f.dec);
    case 'D': return Item::date(codec::dateFromText(std::string_view(p, 8)));
    case 'L': return Item::logical(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
    case 'I': {
      uint64_t u = 0;
      for (uint32_t i = 0; i < f.size; ++i) u |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
      if (f.size < 8 && (u >> (8 * f.size - 1)) & 1) u |= ~0ULL << (8 * f.size);  // sign
      auto v = static_cast<int64_t>(u);
      int width = f.size <= 2 ? 6 : f.size <= 4 ? 11 : 20;
      if (f.dec) return Item::number(static_cast<double>(v) / std::pow(10.0, f.dec), width, f.dec);
      return Item::integer(v, width);
    }
    case 'M':
    case 0x1C: {
      // Never an empty or shorter value in place of one not read whole.
      auto what = [&] { return "the value of field " + f.name + " in record " + std::to_string(recNo_); };
      const std::optional<uint32_t> block = memoBlockOf(f);
      if (!block) {
        raise(EG_CORRUPTION, EDBF_CORRUPT,
              what() + " is damaged: the record names its memo block with bytes that are no number", path_);
        return Item::string("");
      }
      if (!*block || !memo_) return Item::string("");
      std::string v = memo_->read(*block);
      if (memo_->readFailed()) {
        if (memo_->cutShort())
          raise(EG_CORRUPTION, EDBF_CORRUPT,
                what() + " lies past the end of the memo file, which another program has cut short",
                memo_->file().path());
        else if (memo_->damaged())
          raise(EG_CORRUPTION, EDBF_CORRUPT, what() + " is damaged: the memo file does not hold it whole",
                memo_->file().path());
        else
          raise(EG_READ, EDBF_READ, "cannot read " + what() + " (" + std::strerror(memo_->lastError()) + ")",
                memo_->file().path(), memo_->lastError(), false, true);
        return Item::string("");
      }
      return Item::string(f.type == 0x1C ? codec::utf16ToUtf8(v) : v);
    }
    case 0x1A: return Item::string(codec::utf16ToUtf8(std::string_view(p, f.size)));
    default: return Item::string(std::string(p, f.size));
  }
}

bool DbfArea::putValue(int pos, const Item& v) {
  if (pos < 1 || pos > static_cast<int>(fields_.size())) {
    raise(EG_ARG, EDBF_DATATYPE, "there is no field " + std::to_string(pos));
    return false;
  }
  if (eof_) return true;  // the record past the end takes no values
  if (!goHot()) return false;
  const FieldDesc& f = fields_[static_cast<size_t>(pos - 1)];
  uint8_t* p = &record_[f.offset];
  auto typeError = [&] {
    raise(EG_DATATYPE, EDBF_DATATYPE, "field " + f.name + " of type " + typeLabel(f.type) + " cannot take a value of type " +
                                          std::string(1, v.typeLetter()));
    return false;
  };
  switch (f.type) {
    case 'C':
    case 'V':
      if (!v.isString()) return typeError();
      {
        const std::string& s = v.asString();
        size_t n = std::min<size_t>(s.size(), f.size);
        std::memcpy(p, s.data(), n);
        std::memset(p + n, ' ', f.size - n);
      }
      return true;
    case 'N':
    case 'F': {
      if (!v.isNumeric()) return typeError();
      char buf[64];
      if (!codec::formatNumber(v, f.len, f.dec, buf)) {
        raise(EG_DATAWIDTH, EDBF_DATAWIDTH, "the number does not fit field " + f.name);
        return false;
      }
      std::memcpy(p, buf, f.size);
      return true;
    }
    case 'D':
      if (!v.isDate()) return typeError();
      codec::dateToText(v.asDate(), reinterpret_cast<char*>(p));
      return true;
    case 'L':
      if (!v.isLogical()) return typeError();
      *p = v.asLogical() ? 'T' : 'F';
      return true;
    case 'I': {
      if (!v.isNumeric()) return typeError();
      int64_t whole = 0;
      if (!codec::binaryInteger(v, f.dec, f.size, &whole)) {
        raise(EG_DATAWIDTH, EDBF_DATAWIDTH, "the number does not fit field " + f.name);
        return false;
      }
      auto u = static_cast<uint64_t>(whole);
      for (uint32_t i = 0; i < f.size; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
      return true;
    }
    case 'M':
    case 0x1C: {
      if (!v.isString()) return typeError();
      if (!memo_) {
        raise(EG_WRITE, EDBF_WRITE, "the table's memo file is not open");
        return false;
      }
      std::string data = f.type == 0x1C ? codec::utf8ToUtf16(v.asString()) : v.asString();
      if (!memo_->canHold(data)) {
        raise(EG_DATAWIDTH, EDBF_DATAWIDTH,
              "field " + f.name + " cannot hold the value: a " + std::string(memo_->extension()) +
                  " memo file ends a value at the byte 0x1A (CHR(26)), which the value contains",
              memo_->file().path());
        return false;
      }
      // A damaged block number names no value of the record's own: the
      // new value takes fresh blocks, and the field is whole again.
      uint32_t block = 0;
      if (!beginChanges()) return false;
      if (!memo_->write(memoBlockOf(f).value_or(0), data, recNo_, block)) {
        valueWritten(pos, false);
        return memoWriteFailed();
      }
      valueWritten(pos, true);
      setMemoBlock(f, block);
      return true;
    }
    case 0x1A: {
      if (!v.isString()) return typeError();
      std::string u = codec::utf8ToUtf16(v.asString(), f.len);
      std::memcpy(p, u.data(), u.size());
      for (size_t i = u.size(); i + 1 < f.size; i += 2) {
        p[i] = ' ';
        p[i + 1] = 0;
      }
      return true;
    }
    default: return typeError();
  }
}

bool DbfArea::getRec(std::string& raw) {
  raw.assign(reinterpret_cast<const char*>(record_.data()), record_.size());
  return true;
}

bool DbfArea::putRec(std::string_view raw) {
  if (eof_) return true;
  if (raw.size() != record_.size()) {
    raise(EG_DATAWIDTH, EDBF_DATAWIDTH, "a record of " + std::to_string(raw.size()) + " bytes does not fit records of " +
                                            std::to_string(record_.size()));
    return false;
  }
  if (!goHot()) return false;
  std::memcpy(record_.data(), raw.data(), raw.size());
  return true;
}

bool DbfArea::deleteRec() {
  if (eof_) return true;
  if (!goHot()) return false;
  record_[0] = '*';
  return true;
}

bool DbfArea::recall() {
  if (eof_) return true;
  if (!goHot()) return false;
  record_[0] = ' ';
  return true;
}

bool DbfArea::deleted() { return !eof_ && !record_.empty() && record_[0] == '*'; }

bool DbfArea::append(bool unlockAllFirst) {
  if (!file_) return false;
  if (readOnly_) {
    return refuseWriteReadOnly();
  }
  if (!goCold() || !beginChanges()) return false;
  ++readEpoch_;
  record_ = blank_;
  unwrittenValues_.clear();
  if (shared_) {
    if (unlockAllFirst && !fileLocked_) unlockAll();
    bool locked = fileLocked_;
    // The append lock is held only while a record is added: wait a little
    // for another writer to finish before giving up.
    for (int i = 0; !locked && i < 200; ++i) {
      if (file_->lock(kLockBase, 1, true)) {
        locked = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!locked) {
      AreaTable::global().netErr = true;
      raise(EG_APPENDLOCK, EDBF_APPENDLOCK, "another user holds the table's append or file lock");
      return false;
    }
    if (!flushCache()) {
      if (!fileLocked_) file_->unlock(kLockBase, 1);
      return false;
    }
    dropCache();
    uint8_t b[4];
    bool ok = file_->readAt(4, b, 4);
    if (ok) {
      recCount_ = std::max(recCount_, codec::le32(b));
      // Whole records with values past the count (another program's) are
      // not written over: the new record goes after them.
      const uint64_t end = headerLen_ + static_cast<uint64_t>(recCount_) * recordLen_;
      const int64_t size = file_->sizeOnDisk();
      if (size > 0 && static_cast<uint64_t>(size) > end + 1) {
        const uint32_t kept = recordsKeptPast(end, static_cast<uint64_t>(size));
        if (kept && kept != keptPastCount_)
          warn("WARNING: " + path_ + ": records " + std::to_string(recCount_ + 1) + "-" +
               std::to_string(recCount_ + kept) + " lay past the " + std::to_string(recCount_) +
               " records its header counts and hold values (written by another program?): a record added "
               "went after them, so they are counted now");
        recCount_ += kept;
      }
      keptPastCount_ = 0;
      std::vector<uint8_t> rec(record_);
      rec.push_back(0x1A);
      uint64_t off = headerLen_ + static_cast<uint64_t>(recCount_) * recordLen_;
      ok = file_->writeAt(off, rec.data(), rec.size());
      if (ok) {
        codec::putLe32(b, recCount_ + 1);
        ok = file_->writeAt(4, b, 4);
        // A count whose write failed may have reached the file all the
        // same (a full disk takes part of a write): the record is added
        // when the header counts it, and then the append stands; when it
        // does not, the record is not counted here either, so that the
        // append done again adds it once.
        uint8_t now[4];
        if (!ok && file_->readAt(4, now, 4) && codec::le32(now) == recCount_ + 1) ok = true;
        if (ok) diskCount_ = ++recCount_;
      }
    }
    if (!fileLocked_) file_->unlock(kLockBase, 1);
    if (!ok) return ioFailed(!file_->lastError() ? false : true, "the new record");
    recNo_ = recCount_;
    if (!fileLocked_ && std::find(locks_.begin(), locks_.end(), recNo_) == locks_.end()) {
      file_->lock(kLockBase + recNo_, 1, true);
      locks_.push_back(recNo_);
    }
  } else {
    // Records left past the count at the open are not written over.
    recCount_ += keptPastCount_;
    keptPastCount_ = 0;
    ++recCount_;
    recNo_ = recCount_;
    eofDirty_ = true;
    if (!writeRecord(recNo_, record_.data())) {
      --recCount_;
      return false;
    }
  }
  updated_ = true;
  bof_ = eof_ = found_ = false;
  appended_ = true;
  hot_ = true;
  return true;
}

void DbfArea::valueWritten(int pos, bool written) {
  auto it = std::find(unwrittenValues_.begin(), unwrittenValues_.end(), pos);
  if (written && it != unwrittenValues_.end()) unwrittenValues_.erase(it);
  if (!written && appended_ && it == unwrittenValues_.end()) unwrittenValues_.push_back(pos);
}

bool DbfArea::takeBackAppend() {
  unwrittenValues_.clear();
  const uint32_t rec = recNo_;
  bool locked = fileLocked_;
  for (int i = 0; !locked && i < 200; ++i) {
    if (file_->lock(kLockBase, 1, true)) {
      locked = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The last record still: the count goes back, and the record with it.
  uint8_t b[4];
  bool last = locked && file_->readAt(4, b, 4) && codec::le32(b) == rec;
  if (last) {
    codec::putLe32(b, rec - 1);
    last = file_->writeAt(4, b, 4);
  }
  if (last) {
    const uint64_t off = headerLen_ + static_cast<uint64_t>(rec - 1) * recordLen_;
    uint8_t eofMark = 0x1A;
    if (file_->truncate(off)) file_->writeAt(off, &eofMark, 1);
    recCount_ = diskCount_ = rec - 1;
  }
  if (locked && !fileLocked_) file_->unlock(kLockBase, 1);
  dropCache();
  record_ = blank_;
  bool ok = true;
  if (last) {
    warn("WARNING: " + path_ + ": the record added as number " + std::to_string(rec) +
         " is taken back: its values could not all be written");
    eof_ = true;
  } else {
    // Others have added records since: this one stays counted, blank and
    // deleted.
    warn("WARNING: " + path_ + ": record " + std::to_string(rec) +
         " is left blank and deleted: its values could not all be written");
    record_[0] = '*';
    updated_ = true;
    ok = writeRecord(rec, record_.data());
  }
  if (auto it = std::find(locks_.begin(), locks_.end(), rec); it != locks_.end() && !fileLocked_) {
    file_->unlock(kLockBase + rec, 1);
    locks_.erase(it);
  }
  return ok;
}

bool DbfArea::flush() {
  ++readEpoch_;
  if (!file_) return true;
  if (!goCold()) return false;
  if (!flushCache() || !flushMemo()) return false;
  if (eofDirty_ && !writeEof()) return false;
  if (updated_ && !writeDBHeader()) return false;
  if (sets().hardCommit) file_->sync();
  if (shared_) dropCache();
  return endChangesWhenDue();
}

// ------------------------------------------------------ table commands --

bool DbfArea::pack() {
  if (shared_) {
    raise(EG_SHARED, EDBF_SHARED, "packing needs the table opened exclusively");
    return false;
  }
  if (readOnly_) {
    return refuseWriteReadOnly();
  }
  if (!flush() || !beginChanges()) return false;
  int os = 0;
  auto tmp = DbFile::createTemp(path_, &os);
  if (!tmp) {
    raise(EG_CREATE, EDBF_CREATE_DBF, std::strerror(os), path_, os);
    return false;
  }
  std::vector<uint8_t> hdr(headerLen_);
  if (!file_->readAt(0, hdr.data(), headerLen_)) return ioFailed(false, "the table header");
  std::vector<uint8_t> out;
  out.reserve(kCacheBytes + recordLen_);
  uint64_t woff = headerLen_;
  uint32_t kept = 0;
  std::vector<uint8_t> rec(recordLen_);
  for (uint32_t r = 1; r <= recCount_; ++r) {
    if (!readRecord(r, rec.data())) return false;
    if (rec[0] == '*') continue;
    out.insert(out.end(), rec.begin(), rec.end());
    ++kept;
    if (out.size() >= kCacheBytes) {
      if (!tmp->writeAt(woff, out.data(), out.size())) {
        raise(EG_WRITE, EDBF_WRITE, std::strerror(tmp->lastError()), tmp->path(), tmp->lastError());
        return false;
      }
      woff += out.size();
      out.clear();
    }
  }
  out.push_back(0x1A);
  int y, m, d;
  today(y, m, d);
  hdr[1] = static_cast<uint8_t>(y - 1900);
  hdr[2] = static_cast<uint8_t>(m);
  hdr[3] = static_cast<uint8_t>(d);
  codec::putLe32(&hdr[4], kept);
  if (!tmp->writeAt(woff, out.data(), out.size()) || !tmp->writeAt(0, hdr.data(), hdr.size()) ||
      !tmp->lock(kOpenLockPos, 1, true) || !tmp->commit()) {
    raise(EG_WRITE, EDBF_WRITE, std::strerror(tmp->lastError()), path_, tmp->lastError());
    return false;
  }
  file_ = std::move(tmp);
  recCount_ = kept;
  diskCount_ = kept;
  if (memo_) memo_->forgetOwners();  // records have new numbers
  dropCache();
  lastRead_ = 0;
  updated_ = eofDirty_ = false;
  // The first record of the table: orders that a subclass keeps hold the
  // old records' keys until it builds them again.
  return DbfArea::goTop();
}

bool DbfArea::zap() {
  if (shared_) {
    raise(EG_SHARED, EDBF_SHARED, "zapping needs the table opened exclusively");
    return false;
  }
  if (readOnly_) {
    return refuseWriteReadOnly();
  }
  if (!goCold() || !beginChanges()) return false;
  dropCache();
  recCount_ = 0;
  if (!writeDBHeader()) return false;
  if (!file_->truncate(headerLen_)) return ioFailed(true, "the table's end");
  if (!writeEof()) return false;
  if (memo_) {
    // The memo file starts afresh: its old values belong to no record now.
    if (!memo_->makeEmpty()) return memoWriteFailed();
  }
  // The first record of the table: orders that a subclass keeps hold the
  // old records' keys until it builds them again.
  return DbfArea::goTop();
}

bool DbfArea::transRec(TransInfo& ti) {
  if (!(ti.flags & DBTF_PUTREC)) return WorkArea::transRec(ti);
  // Whole records move as they are; values kept in a memo file are copied
  // into the destination's own memo file.
  WorkArea* dst = ti.dst;
  if (!dst->append(true)) return false;
  std::string raw;
  if (!getRec(raw) || !dst->putRec(raw)) return false;
  for (size_t i = 0; i < fields_.size(); ++i) {
    char t = fields_[i].type;
    if (t == 'M' || t == 0x1C) {
      int pos = static_cast<int>(i) + 1;
      // The pointer copied with the record belongs to the source's file.
      if (auto* d = dynamic_cast<DbfArea*>(dst)) d->setMemoBlock(d->fields_[i], 0);
      if (!dst->putValue(pos, getValue(pos))) return false;
    }
  }
  return dst->goCold();
}

// --------------------------------------------------------------- locks --

bool DbfArea::unlockAll() {
  if (!file_) return true;
  if (!goCold()) return false;
  // Records written back under the file lock reach the file before it goes.
  if (shared_ && (!flushWaiting() || !endChangesWhenDue())) return false;
  if (shared_) {
    if (run_.first) file_->unlock(kLockBase + run_.first, run_.last - run_.first + 1);
    for (uint32_t r : locks_)
      if (!inRun(r)) file_->unlock(kLockBase + r, 1);
    if (fileLocked_) file_->unlock(kLockBase, kLockBase);
  }
  locks_.clear();
  run_ = {};
  fileLocked_ = false;
  return true;
}

bool DbfArea::lock(LockKind kind, uint32_t rec, bool& granted) {
  granted = false;
  ++readEpoch_;
  if (!file_) return false;
  // A file or record lock gives up the locks held before it: the current
  // record goes cold first, so that it reaches the file with the records
  // waiting under those locks before they go (a record that went cold
  // after the flush would wait in the block with no lock at all).
  if (kind != LockKind::RecordAdd && !goCold()) return false;
  if (shared_) {
    if (!flushWaiting()) return false;
    dropCache();
  }
  if (kind == LockKind::File) {
    if (!unlockAll()) return false;
    if (shared_ && !file_->lock(kLockBase, kLockBase, true)) return true;
    // Other processes may have added records before the lock: their count
    // is read now, while recCount() still looks at the file (under the lock
    // it trusts its own).
    recCount();
    fileLocked_ = true;
    granted = true;
    return true;
  }
  if (kind == LockKind::Record) {
    // RLOCK(): this record only.
    if (shared_) {
      for (uint32_t r : locks_)
        if (r != rec && !inRun(r)) file_->unlock(kLockBase + r, 1);
      // A run goes in one call, or two around the record that stays.
      if (run_.first && inRun(rec)) {
        if (rec > run_.first) file_->unlock(kLockBase + run_.first, rec - run_.first);
        if (rec < run_.last) file_->unlock(kLockBase + rec + 1, run_.last - rec);
      } else if (run_.first) {
        file_->unlock(kLockBase + run_.first, run_.last - run_.first + 1);
      }
      if (fileLocked_) file_->unlock(kLockBase, kLockBase);
      bool had = std::find(locks_.begin(), locks_.end(), rec) != locks_.end();
      locks_.clear();
      fileLocked_ = false;
      if (had) locks_.push_back(rec);
    } else {
      locks_.clear();
      fileLocked_ = false;
    }
    run_ = {};
  }
  if (fileLocked_ || std::find(locks_.begin(), locks_.end(), rec) != locks_.end()) {
    granted = true;
    return true;
  }
  // Records known stay (a shared table only grows): the header is read
  // only for a record past them.
  if (rec < 1 || (rec > recCount_ && rec > recCount())) return true;
  if (shared_ && !file_->lock(kLockBase + rec, 1, true)) return true;
  locks_.push_back(rec);
  granted = true;
  // The record may have changed before the lock: read it again.
  if (rec == recNo_ && !hot_ && shared_) return goTo(rec);
  return true;
}

bool DbfArea::lockRun(uint32_t first, uint32_t last, bool& granted) {
  granted = false;
  ++readEpoch_;
  if (!file_) return false;
  if (!shared_ || run_.first || first < 1 || last < first) return true;
  if (!goCold() || !flushCache()) return false;
  dropCache();
  if (last > recCount_ && last > recCount()) return true;
  if (!file_->lock(kLockBase + first, last - first + 1, true)) return true;
  run_ = {first, last};
  // A walk through the run reads it in one piece, and its changed records
  // go back in one.
  ahead_ = std::max(kFirstAhead, last - first + 1);
  // Each record of the run joins the list once, beside those held before.
  const auto held = static_cast<std::ptrdiff_t>(locks_.size());
  for (uint32_t r = first; r <= last; ++r)
    if (std::find(locks_.begin(), locks_.begin() + held, r) == locks_.begin() + held) locks_.push_back(r);
  granted = true;
  // The current record may have changed before the lock: read it again.
  if (inRun(recNo_) && !hot_) return goTo(recNo_);
  return true;
}

bool DbfArea::unlock(uint32_t rec) {
  ++readEpoch_;
  if (rec == 0) return unlockAll();
  if (!goCold()) return false;
  // Records of the run written back reach the file before one of its
  // locks goes.
  if (inRun(rec) && !flushWaiting()) return false;
  auto it = std::find(locks_.begin(), locks_.end(), rec);
  if (it == locks_.end()) return true;
  if (shared_) file_->unlock(kLockBase + rec, 1);
  locks_.erase(it);
  // Nothing waits for a lock any more: the changes have reached the files.
  if (shared_ && locks_.empty() && !fileLocked_) return endChangesWhenDue();
  return true;
}

// ---------------------------------------------------------------- info --

Item DbfArea::info(int code, const Item& value) {
  switch (code) {
    case DBI_ISDBF:
    case DBI_CANPUTREC: return Item::logical(true);
    case DBI_GETHEADERSIZE: return Item::integer(headerLen_);
    case DBI_LASTUPDATE: {
      uint8_t h[4];
      if (!file_ || !file_->readAt(0, h, 4)) return Item::date(0);
      int y = h[1] < 100 ? (h[1] < 80 ? 2000 + h[1] : 1900 + h[1]) : 1900 + h[1];
      return Item::date(julianFromYmd(y, h[2], h[3]));
    }
    case DBI_GETRECSIZE: return Item::integer(recordLen_);
    case DBI_GETLOCKARRAY: {
      std::vector<Item> v;
      for (uint32_t r : locks_) v.push_back(Item::integer(r));
      return Item::array(std::move(v));
    }
    case DBI_TABLEEXT: return Item::string(driver().tableExt);
    case DBI_FULLPATH: return Item::string(path_);
    case DBI_ISFLOCK: return Item::logical(fileLocked_);
    case DBI_FILEHANDLE: return Item::integer(file_ ? file_->fd() : -1);
    case DBI_LOCKCOUNT: return Item::integer(static_cast<int64_t>(locks_.size()));
    case DBI_VALIDBUFFER: return Item::logical(!hot_);
    case DBI_LOCKOFFSET: return Item::integer(static_cast<int64_t>(kLockBase));
    case DBI_SHARED: return Item::logical(shared_);
    case DBI_ISREADONLY: return Item::logical(readOnly_);
    case DBI_MEMOEXT: return Item::string(memo_ ? memo_->extension() : "");
    case DBI_MEMOHANDLE: return Item::integer(memo_ ? memo_->file().fd() : -1);
    case DBI_MEMOBLOCKSIZE: return Item::integer(memo_ ? memo_->blockSize() : 0);
    case DBI_MEMOTYPE: return Item::integer(memo_ ? memoType_ : DB_MEMO_NONE);
    case DBI_LOCKSCHEME: return Item::integer(0);
    case DBI_DB_VERSION: return Item::string(std::to_string(version_));
    case DBI_RDD_VERSION: return Item::string("1.0");
    case DBI_TABLETYPE: return Item::integer(1);
    case DBI_TRANSREC: return Item::logical(true);
    default: return WorkArea::info(code, value);
  }
}

}  // namespace xb::rdd
