#include "db/record_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "db/dbf_header.h"
#include "db/lxm_area.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::DbFile;
using xb::rdd::WorkArea;

// The table files are copied in pieces of this size.
constexpr size_t kPiece = 256000;

// How the table was open before the rewrite; it is opened so again after.
struct TableMode {
  std::string path;
  std::string driver;
  std::string alias;
  bool shared = false;
  std::string heapPath;
};

// Opens the table in the current area with its driver and alias (none
// when it had none).
bool openTable(const TableMode& m, bool shared) {
  AreaTable& t = AreaTable::global();
  t.netErr = false;
  t.close(t.current());
  xb::rdd::Driver* d = xb::rdd::findDriver(m.driver);
  if (!d) return false;
  std::unique_ptr<WorkArea> area = d->newArea();
  area->setAlias(m.alias);
  area->setAreaNo(t.current());
  xb::rdd::OpenInfo oi;
  oi.path = m.path;
  oi.alias = m.alias;
  oi.shared = shared;
  if (!area->open(oi)) {
    area->close();
    return false;
  }
  t.install(t.current(), std::move(area));
  return true;
}

// The table opened exclusively in place of its shared open; false (the
// table not open) when another work area or process holds it.
bool openExclusively(const TableMode& m) {
  xb::ErrorBlockScope quiet{Item()};
  try {
    return openTable(m, false);
  } catch (const xb::ErrorThrow&) {
    return false;
  }
}

class ReadFd {
 public:
  explicit ReadFd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadFd(const ReadFd&) = delete;
  ReadFd& operator=(const ReadFd&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool readExactly(int fd, uint64_t off, void* buf, size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t got = ::pread(fd, p, n, static_cast<off_t>(off));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    p += got;
    off += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

// Copies `length` bytes at `from` of a file to `at` of another (advanced).
bool copyRange(int src, uint64_t from, uint64_t length, DbFile& dst, uint64_t& at) {
  std::vector<char> buf(static_cast<size_t>(std::min<uint64_t>(length, kPiece)));
  while (length > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(length, kPiece));
    if (!readExactly(src, from, buf.data(), n)) return false;
    if (!dst.writeAt(at, buf.data(), n)) {
      errno = dst.lastError();
      return false;
    }
    from += n;
    at += n;
    length -= n;
  }
  return true;
}

// A copy of a whole file under a temporary name beside `target`, to be
// committed over it; nullptr with errno set when it cannot be made.
std::unique_ptr<DbFile> copyOf(int src, uint64_t size, const std::string& target) {
  int os = 0;
  std::unique_ptr<DbFile> tmp = DbFile::createTemp(target, &os);
  if (!tmp) {
    errno = os;
    return nullptr;
  }
  uint64_t at = 0;
  if (!copyRange(src, 0, size, *tmp, at)) return nullptr;
  return tmp;
}

struct Rewrite {
  bool done = false;   // the new table replaced the old one
  bool failed = false; // a file could not be read or written: `why`
  std::string why;
  std::unique_ptr<DbFile> table;  // the new table file, holding the open lock
  uint32_t position = 0;          // the record to make current
};

Rewrite failure(std::string why) {
  Rewrite r;
  r.failed = true;
  r.why = std::move(why);
  return r;
}

Rewrite failure(const std::string& what, const std::string& path) {
  return failure("cannot " + what + " " + path + " (" + std::strerror(errno ? errno : EIO) + ")");
}

// Builds the new table file and its backups while the old one is held
// open exclusively by `area`.
Rewrite rewrite(WorkArea& area, const TableMode& m, int64_t position, int64_t count) {
  ReadFd old(m.path);
  struct stat st {};
  if (old.fd() < 0 || ::fstat(old.fd(), &st) != 0) return failure("read", m.path);
  uint8_t head[32];
  if (!readExactly(old.fd(), 0, head, sizeof head)) return failure("read", m.path);
  uint64_t headerLen = xb::rdd::codec::le16(head + 8);
  uint64_t recordLen = xb::rdd::codec::le16(head + 10);
  uint64_t records = xb::rdd::codec::le32(head + 4);
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (headerLen < sizeof head || recordLen < 1 || size < headerLen + records * recordLen)
    return failure("the table " + m.path + " is damaged: its records do not fit its size");

  uint64_t pos = static_cast<uint64_t>(position);
  uint64_t inserted = 0, removed = 0;
  if (count > 0) {
    pos = std::min(pos, records + 1);
    inserted = static_cast<uint64_t>(count);
    if (records + inserted > UINT32_MAX) return failure("the table " + m.path + " would hold too many records");
  } else {
    if (pos > records) return {};
    removed = std::min(static_cast<uint64_t>(-count), records - pos + 1);
  }

  int os = 0;
  std::unique_ptr<DbFile> table = DbFile::createTemp(m.path, &os);
  if (!table) {
    errno = os;
    return failure("write beside", m.path);
  }
  ::fchmod(table->fd(), st.st_mode & 07777);
  std::vector<uint8_t> header(headerLen);
  if (!readExactly(old.fd(), 0, header.data(), header.size())) return failure("read", m.path);
  xb::rdd::codec::putLe32(&header[4], static_cast<uint32_t>(records + inserted - removed));
  xb::rdd::DbfArea::countChangeOf(header.data());
  uint64_t at = 0;
  bool ok = table->writeAt(at, header.data(), header.size());
  at += header.size();
  ok = ok && copyRange(old.fd(), headerLen, (pos - 1) * recordLen, *table, at);
  if (ok && inserted) {
    std::vector<uint8_t> blank = blank_record(area.fields(), recordLen);
    std::vector<uint8_t> run;
    uint64_t perPiece = std::max<uint64_t>(1, kPiece / recordLen);
    for (uint64_t i = 0; i < std::min(perPiece, inserted); ++i) run.insert(run.end(), blank.begin(), blank.end());
    for (uint64_t left = inserted; ok && left > 0;) {
      uint64_t n = std::min(left, perPiece);
      ok = table->writeAt(at, run.data(), n * recordLen);
      at += n * recordLen;
      left -= n;
    }
    if (!ok) errno = table->lastError();
  }
  uint64_t rest = headerLen + (pos - 1 + removed) * recordLen;
  ok = ok && copyRange(old.fd(), rest, size - rest, *table, at);
  if (!ok) return failure("write the new table for", m.path);

  std::unique_ptr<DbFile> bak = copyOf(old.fd(), size, xb::rdd::replaceExtension(m.path, ".bak"));
  if (!bak) return failure("write the backup of", m.path);
  std::unique_ptr<DbFile> vbk;
  if (!m.heapPath.empty()) {
    ReadFd heap(m.heapPath);
    struct stat hs {};
    if (heap.fd() < 0 || ::fstat(heap.fd(), &hs) != 0) return failure("read", m.heapPath);
    vbk = copyOf(heap.fd(), static_cast<uint64_t>(hs.st_size), xb::rdd::replaceExtension(m.path, ".vbk"));
    if (!vbk) return failure("write the backup of", m.heapPath);
  }
  // The new table appears under its name already locked as an exclusive
  // open would lock it.
  if (!table->lock(xb::rdd::DbfArea::kOpenLockPos, 1, true)) {
    errno = table->lastError();
    return failure("lock the new table for", m.path);
  }
  for (DbFile* backup : {bak.get(), vbk.get()})
    if (backup && !backup->commit()) {
      errno = backup->lastError();
      return failure("write the backups of", m.path);
    }
  if (!table->commit()) {
    errno = table->lastError();
    return failure("replace", m.path);
  }
  Rewrite r;
  r.done = true;
  r.table = std::move(table);
  r.position = static_cast<uint32_t>(pos);
  return r;
}

Item fnLxRecordInsert(xb::Args& a) { return xb::lgc(lx_record_insert(a.intAt(0), a.isNil(1) ? 1 : a.intAt(1))); }

// LXRECORDZAP(first, last): removes the records first..last; a last below
// the first, or a first below 1, removes nothing (so the count below cannot
// overflow).
Item fnLxRecordZap(xb::Args& a) {
  int64_t first = a.intAt(0), last = a.intAt(1);
  if (first < 1 || last < first) return xb::lgc(false);
  return xb::lgc(lx_record_insert(first, -(last - first + 1)));
}

}  // namespace

std::vector<uint8_t> blank_record(const std::vector<xb::rdd::FieldDesc>& fields, size_t recordLength) {
  return xb::rdd::DbfArea::blankRecord(fields, recordLength);
}

bool lx_record_insert(int64_t position, int64_t count) {
  AreaTable& t = AreaTable::global();
  WorkArea* w = t.currentArea();
  if (!w || count == 0 || position < 1) return false;
  if (w->orderInfo(xb::rdd::DBOI_NUMBER, xb::rdd::OrderRef{}, Item()).asInt() > 0) return false;
  if (w->info(xb::rdd::DBI_ISREADONLY, Item()).asLogical()) return false;
  TableMode m;
  m.path = w->info(xb::rdd::DBI_FULLPATH, Item()).asString();
  m.driver = w->driver().name();
  m.alias = w->alias();
  m.shared = w->info(xb::rdd::DBI_SHARED, Item()).asLogical();
  m.heapPath = w->info(DBI_LXM_VARNAME, Item()).asString();
  if (m.path.empty() || !w->flush()) return false;
  if (m.shared && !openExclusively(m)) {
    openTable(m, true);
    return false;
  }
  Rewrite r = rewrite(*t.currentArea(), m, position, count);
  if (r.done) {
    t.close(t.current());
    if (m.shared) r.table->lock(xb::rdd::DbfArea::kOpenLockPos, 1, false);
    else r.table.reset();
    openTable(m, m.shared);
    r.table.reset();
    if (WorkArea* again = t.currentArea()) again->goTo(r.position);
    return true;
  }
  if (m.shared) openTable(m, true);
  if (r.failed)
    xb::errorRT(xb::EG_WRITE, xb::rdd::EDBF_WRITE, "LXRECORDINSERT", {}, "Write error: " + r.why);
  return false;
}

void register_record_rewrite_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXRECORDINSERT", fnLxRecordInsert, xb::kSideEffect},
      {"LXRECORDZAP", fnLxRecordZap, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
